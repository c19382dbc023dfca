// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/TextLabel.h"
#include "platform/gfx/Texture.h"
#include "search/KataGori.h"

#include <gtest/gtest.h>

namespace lumora::testing {
namespace {

using engine::Object;

// `n` category keywords ("Cat00", "Cat01", ...), each held by 4 pictures in all three slots (count 12).
std::vector<Pic> with_categories(int n)
{
    std::vector<Pic> out;
    for (int k = 0; k < n; ++k) {
        // Two digits are put together by hand, so the keyword stays well formed for n up to 100: k
        // = 12 gives "Cat12", while k = 100 would put a colon, the character after '9', in the
        // tens place. The leading zero also makes name order equal to number order.
        std::string keyword = std::string("Cat") + char('0' + k / 10) + char('0' + k % 10);
        // Identifiers run on without gaps: k = 0 takes 1 to 4, k = 1 takes 5 to 8, k = 2 takes 9
        // to 12. The tapping test works out its expected list from this.
        auto four = pictures_with(1 + 4 * k, 4, keyword, keyword, keyword);
        out.insert(out.end(), four.begin(), four.end());
    }
    return out;
}

// On a category tile child 0 carries the name line and child 1 the count line. The label is
// dereferenced unchecked, so the child asked for must have one.
std::string line(Object const& tile, std::size_t child) { return tile.child(child).get<engine::TextLabel>()->text; }

// Gives 0 for an image without a texture, so a tile that never got a symbol can be compared like
// the others.
int symbol_width(Object const& tile)
{
    auto const& texture = tile.get<engine::ImageView>()->texture;
    return texture ? texture->width() : 0;
}

// Looks through both layouts, because the number of categories decides which list is in use. Empty
// entries are skipped, and an unknown keyword throws with its name, so callers can use the result
// without a check.
Object& tile_of(GameManager& manager, std::string const& keyword)
{
    for (auto list : { &manager.TumKategoriListesi, &manager.TumKategoriListesiAZ }) {
        for (auto const& tile : *list) {
            if (tile && tile->get<KataGori>()->KeyKategoriAdi == keyword)
                return *tile;
        }
    }
    throw std::logic_error("no tile for " + keyword);
}

TEST(CategorySection, LayoutFollowsTheNumberOfCategories)
{
    struct Case {
        int categories;
        bool full;
    };
    // Three and four lie on either side of the change of layout; zero shows that the smaller
    // layout is also the one used when there is no category at all.
    for (Case c : { Case { 0, false }, Case { 3, false }, Case { 4, true } }) {
        SCOPED_TRACE(c.categories);
        SearchApp app;
        app.start(with_categories(c.categories));
        app.open_categories();
        GameManager& m = app.manager();
        auto const& shown_list = c.full ? m.TumKategoriListesi : m.TumKategoriListesiAZ;
        auto const& other_list = c.full ? m.TumKategoriListesiAZ : m.TumKategoriListesi;
        // The layout is told by the container, the parent of the tiles. Both lists need at least
        // one tile for front(), even with no category, so the tiles must exist before any of them
        // is used.
        EXPECT_TRUE(shown_list.front()->parent()->active());
        EXPECT_FALSE(other_list.front()->parent()->active());
        // Tiles are taken from the front of the list: with 3 categories, tiles 0 to 2 are active
        // and the rest are not.
        for (std::size_t i = 0; i < shown_list.size(); ++i)
            EXPECT_EQ(shown_list[i]->active(), static_cast<int>(i) < c.categories) << "tile " << i;
        // Both all-pictures tiles are expected to report shown() whatever the layout, but active()
        // is asked only of the one in the layout on screen.
        EXPECT_TRUE(m.AllPhotoObjeA->shown());
        EXPECT_TRUE(m.AllPhotoObjeB->shown());
        EXPECT_TRUE((c.full ? m.AllPhotoObjeA : m.AllPhotoObjeB)->active());
    }
}

TEST(CategorySection, TileLinesAndEncodedSymbolAddresses)
{
    SearchApp app;
    // Each keyword sits in three slots of four pictures, so its tile counts 4 * 3 = 12. The
    // all-pictures tile counts pictures instead, 4 + 4 = 8.
    std::vector<Pic> pictures = pictures_with(1, 4, "Sea", "Sea", "Sea");
    auto york = pictures_with(5, 4, "New York", "New York", "New York");
    pictures.insert(pictures.end(), york.begin(), york.end());
    app.start(pictures);
    app.open_categories();
    GameManager& m = app.manager();
    Object& sea = tile_of(m, "Sea");
    EXPECT_EQ(line(sea, 0), "Sea Wallpapers");
    EXPECT_EQ(line(sea, 1), "12 Wallpapers");
    EXPECT_EQ(sea.get<KataGori>()->URL, app.server().base_url() + "/wallpaperPhotos/LumoraPhotos/Symbols/Sea.jpg");
    EXPECT_EQ(tile_of(m, "New York").get<KataGori>()->URL,
              app.server().base_url() + "/wallpaperPhotos/LumoraPhotos/Symbols/New%20York.jpg");
    // The check above reads the address stored on the tile; this one proves that the encoded form
    // is also what reached the server, exactly once.
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("New%20York")), 1u);
    EXPECT_EQ(symbol_width(sea), SearchApp::keyword_symbol_width);
    // Two keywords are too few for the full layout, so the all-pictures tile on screen is the B
    // one.
    EXPECT_EQ(symbol_width(*m.AllPhotoObjeB), SearchApp::all_symbol_width);
    EXPECT_EQ(line(*m.AllPhotoObjeB, 1), "8 Wallpapers");
}

TEST(CategorySection, AllPicturesCountReadsZeroBeforeTheCatalogAndTheCatalogSizeAfter)
{
    SearchApp app;
    auto pictures = with_categories(2);
    // Holding back the catalog reply lets the section be opened while the app has no pictures yet.
    // The reply has to be registered before the start, or the app could fetch the catalog without
    // waiting.
    auto catalog_gate = StubHttpServer::gate();
    app.server().reply("GET", AppHarness::catalog_path("Menu"),
                       StubHttpServer::Reply::bytes(catalog_json(pictures), "application/json").held_by(catalog_gate));
    app.harness().start("Menu");
    app.host().frames(2);
    app.host().tap("CategoryButton");
    EXPECT_EQ(line(*app.manager().AllPhotoObjeB, 1), "0 Wallpapers");
    catalog_gate->open();
    // The app must have taken in the catalog before the symbol downloads it sets off can be waited
    // for, hence the order of the two calls.
    ASSERT_TRUE(app.harness().settle());
    app.settle_downloads();
    // Tiles that come into view while the section is on screen are filled first: each asks for
    // its own symbol, none for an empty keyword.
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("Cat00")), 1u);
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("")), 0u);
    // The new count is read after the section has been left and opened again: 2 categories of 4
    // pictures make 8.
    app.open_home();
    app.open_categories();
    EXPECT_EQ(line(*app.manager().AllPhotoObjeB, 1), "8 Wallpapers");
}

TEST(CategorySection, EveryOpeningDownloadsAgainScrollsToTheTopAndHoldsNoMoreSymbols)
{
    SearchApp app;
    // What is checked is that every opening asks again; the disk cache would answer it without a request.
    app.harness().settings().cache_mb = 0;
    app.start(with_categories(12));
    app.open_categories();
    // The number of live textures after the first opening is the baseline; a showing that kept old
    // symbols beside the new ones would raise it in a later round.
    long const open = gfx::Texture::alive();
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("Cat00")), 1u);
    app.host().drag("KategoriScroll", 0, -500);
    // Confirms that the drag really moved the list away from the top, where the bar reads 1;
    // otherwise the check for 1 after reopening would prove nothing.
    EXPECT_LT(app.manager().KategoriBars->value(), 1.f);
    // The opening above was the first, so `round` equals the number of openings so far and also
    // the expected number of requests: 2 after the second, 4 after the fourth.
    for (int round = 2; round <= 4; ++round) {
        app.open_home();
        EXPECT_EQ(gfx::Texture::alive(), open) << "hidden tiles keep their symbols, and nothing more";
        app.open_categories();
        EXPECT_EQ(app.server().count(SearchApp::symbol_path("Cat00")), static_cast<std::size_t>(round));
        EXPECT_EQ(app.manager().KategoriBars->value(), 1.f);
        EXPECT_EQ(gfx::Texture::alive(), open);
    }
}

// A reopened section shows every tile's symbol in its first frame, also when the server has gone
// meanwhile and the downloads of this showing fail.
TEST(CategorySection, ReopenedTilesShowTheirSymbolsAtOnce)
{
    for (bool server_gone : { false, true }) {
        SCOPED_TRACE(server_gone ? "server gone" : "server up");
        SearchApp app;
        app.start(with_categories(16));
        app.open_categories();
        app.open_home();
        // Nothing is under way when the server goes (the probe of the home build has ended, every
        // download is in), so no failed request brings up the no-connection panel over the section
        // buttons before the tap below.
        ASSERT_TRUE(app.host().run_until([&] { return !app.manager().routine_running("InternetKonturol"); }));
        app.settle_downloads();
        if (server_gone)
            app.server().stop();
        // A bare tap and a single frame, with no wait for downloads, so that the counts below see
        // the first frame of the new showing.
        app.host().tap("CategoryButton");
        app.host().frame();
        // Without the flag every active tile counts, with it only those that have a texture.
        // Comparing both with 16 tells a tile that is absent from one that is merely blank.
        auto count_tiles = [&](bool with_symbol) {
            int n = 0;
            for (Object* tile : app.host().scene().find_active("CategoryTile"))
                n += !with_symbol || symbol_width(*tile) > 0 ? 1 : 0;
            return n;
        };
        EXPECT_EQ(count_tiles(false), 16);
        EXPECT_EQ(count_tiles(true), 16);
        app.settle_downloads();
        // Once the downloads have ended, well or badly, the tiles must still have a symbol: a
        // failed one may not clear what was there.
        EXPECT_EQ(count_tiles(true), 16);
    }
}

TEST(CategorySection, MissingSymbolShowsTheAllPicturesSymbol)
{
    SearchApp app;
    app.missing_symbol(SearchApp::symbol_path("Sea"));
    app.start(pictures_with(1, 4, "Sea", "Sea", "Sea"));
    app.open_categories();
    EXPECT_EQ(symbol_width(tile_of(app.manager(), "Sea")), SearchApp::all_symbol_width);
}

TEST(CategorySection, WhenTheFallbackFailsTooEachShowingAsksForItOnce)
{
    SearchApp app;
    app.missing_symbol(SearchApp::symbol_path("Sea"));
    app.missing_symbol(SearchApp::all_symbol_path);
    app.start(pictures_with(1, 4, "Sea", "Sea", "Sea"));
    // Emptied before the section opens, so the lines counted below come from this showing.
    app.host().clear_log();
    app.open_categories();
    // Two more seconds on screen give a repeated request the time to appear before the counts are
    // read.
    app.host().advance(2);
    app.settle_downloads();
    // The all-pictures tile asks once, the Sea tile's fallback once; nothing more while in view.
    EXPECT_EQ(app.server().count(SearchApp::all_symbol_path), 2u);
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("Sea")), 1u);
    EXPECT_EQ(symbol_width(tile_of(app.manager(), "Sea")), 0);
    // One line has to name both addresses, the keyword's symbol and the fallback; two separate
    // lines would count as none.
    int lines = 0;
    for (auto const& l : app.host().log())
        lines += l.find("Sea.jpg") != std::string::npos && l.find("All%20Photos.jpg") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    app.open_home();
    app.open_categories();
    // A second showing asks for everything once more, which doubles both counts: 2 to 4 for the
    // fallback and 1 to 2 for the keyword.
    EXPECT_EQ(app.server().count(SearchApp::all_symbol_path), 4u);
    EXPECT_EQ(app.server().count(SearchApp::symbol_path("Sea")), 2u);
}

TEST(CategorySection, TappingATileShowsItsPicturesInTheHomeSection)
{
    SearchApp app;
    auto pictures = with_categories(4);
    app.start(pictures);
    app.open_categories();
    GameManager& m = app.manager();
    Object& tile = tile_of(m, "Cat02");
    app.host().tap(tile);
    EXPECT_TRUE(app.host().object("Home").active());
    EXPECT_FALSE(app.host().scene().find_any("Category")->active());
    EXPECT_EQ(m.AcikKalacakMenu.get(), app.host().scene().find_any("Home"));
    EXPECT_EQ(m.MevcutIDNo, 1);
    EXPECT_EQ(m.GirilenVeri->text(), "Cat02");
    // One tile per slot that holds the keyword, as the count line says.
    EXPECT_EQ(line(tile, 1), "12 Wallpapers");
    EXPECT_EQ(m.AnaResimlerListe.size(), 12u);
    // "Cat02" is k = 2, so its pictures are 9 to 12. They are listed from the highest identifier
    // down, each three times in a row, once per slot.
    EXPECT_EQ(m.IDAnaListe, (std::vector<std::int32_t> { 12, 12, 12, 11, 11, 11, 10, 10, 10, 9, 9, 9 }));

    // The all-pictures tile lists every picture and leaves the field alone.
    app.open_categories();
    m.GirilenVeri->set_text("kept");
    // Four categories use the full layout, so the A tile is the one to tap. It lists 16 pictures
    // once each, not 48 entries by slot.
    app.host().tap(*m.AllPhotoObjeA);
    EXPECT_EQ(m.AnaResimlerListe.size(), pictures.size());
    EXPECT_EQ(m.GirilenVeri->text(), "kept");
}

}
}
