// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The home grid against a local server on the virtual clock: which container a list goes into,
// keyword lists, quick list changes, the no-pictures notice and its return, the pool running out,
// and what memory holds after scrolling a long grid end to end.
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollBar.h"
#include "platform/gfx/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

namespace {

std::vector<std::int32_t> ids_of(ObjectList const& list)
{
    std::vector<std::int32_t> ids;
    for (auto const& o : list)
        ids.push_back(tile_of(o)->ImageNO);
    return ids;
}

// The keyword index as the catalog loader would hold it.
void index_keywords(AppHarness& app, std::map<std::string, std::string> keywords)
{
    VeritabaniManager& loader = app.loader();
    loader.BenzersizKeyListe.clear();
    for (auto const& [keyword, ids] : keywords)
        loader.BenzersizKeyListe.push_back(keyword);
    loader.AnahtarliListem = std::move(keywords);
}

}

// Long lists go into the scrolling grid, short ones (9 in "Menu", 2 in "Yatay") into the
// short-list grid; highest identifier first, positions numbered without gaps.
TEST(HomeGrid, ListLengthChoosesTheContainer)
{
    struct Case {
        char const* scene;
        int count;
        bool short_list;
    };
    for (Case c : { Case { "Menu", 9, true }, Case { "Menu", 10, false }, Case { "Yatay", 2, true },
                    Case { "Yatay", 3, false } }) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.count));
        AppHarness app;
        ASSERT_TRUE(start_with_pictures(app, c.scene, c.count));
        GameManager& m = app.manager();
        ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
        Handle<Object> used = c.short_list ? m.HomeResimKonumAZ : m.HomeResimKonum;
        Handle<Object> unused = c.short_list ? m.HomeResimKonum : m.HomeResimKonumAZ;
        EXPECT_TRUE(used->shown());
        // The probe of the build shows the main grid again when it succeeds, so only its
        // emptiness tells here.
        EXPECT_EQ(unused->child_count(), 0u);
        if (!c.short_list) {
            EXPECT_FALSE(unused->shown());
        }
        ASSERT_EQ(m.AnaResimlerListe.size(), static_cast<std::size_t>(c.count));
        for (std::size_t i = 0; i < m.AnaResimlerListe.size(); ++i) {
            ImageSelect& tile = tile_at(m.AnaResimlerListe, i);
            EXPECT_EQ(tile.object().parent(), used.get());
            EXPECT_EQ(tile.SiraNO, static_cast<std::int32_t>(i));
            EXPECT_EQ(tile.ImageNO, c.count - static_cast<std::int32_t>(i));
            EXPECT_EQ(tile.object().scale().x, 1);
        }
    }
}

// The walker takes the built tiles one a step, in grid order, never more than one a frame however
// long the frame, and shows the trigger zone at its first step: no thumbnail is asked for before.
TEST(HomeGrid, WalkerTakesOneTileAStepAndShowsTheZoneAtTheFirst)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 30));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    m.TetikleyiciObje->hide();
    app.host().frame();
    auto downloading = [&] {
        int n = 0;
        for (auto const& o : m.AnaResimlerListe) {
            ImageSelect* tile = tile_of(o);
            n += tile && tile->routine_running(ImageSelect::thumbnail_routine) ? 1 : 0;
        }
        return n;
    };

    m.ListeKonturol("Hepsi");
    EXPECT_FALSE(m.TetikleyiciObje->shown());
    app.host().frame();
    EXPECT_EQ(m.OBjes, m.AnaResimlerListe[0]);
    EXPECT_TRUE(m.TetikleyiciObje->shown());
    EXPECT_EQ(downloading(), 0) << "the zone reports its tiles at the next fixed step";
    app.engine().step(0.5);
    EXPECT_EQ(m.OBjes, m.AnaResimlerListe[1]) << "one step a frame";
    EXPECT_GT(downloading(), 0);
    app.host().frames(10);
    EXPECT_EQ(m.OBjes, m.AnaResimlerListe[11]);
    ASSERT_TRUE(app.host().run_until([&] { return !m.routine_running("KatagoriResimleriTektekVer"); }));
    EXPECT_EQ(m.Miktar, 29) << "the walk ends at the last position, with a cell there or not";
}

// In "Yatay" the grid goes back to its top 0.1 s after a build, once the layout has settled.
TEST(HomeGrid, LandscapeBuildScrollsBackToTheTop)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Yatay", 40));
    GameManager& m = app.manager();
    m.ListeKonturol("Hepsi");
    EXPECT_TRUE(m.call_pending("TekrarHizala"));
    m.Bars->set_value(0);
    app.host().advance(0.12);
    EXPECT_FALSE(m.call_pending("TekrarHizala"));
    EXPECT_FLOAT_EQ(m.Bars->value(), 1);
}

// A keyword list comes from the keyword index and is shown highest identifier first, whatever
// its order there; its tiles carry their records' keywords and start at 0 likes.
TEST(HomeGrid, KeywordListIsShownInDescendingOrder)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 40));
    GameManager& m = app.manager();
    index_keywords(app, { { "Sea", "12;40;7" } });
    app.host().clear_log();

    m.ListeKonturol("Sea");
    EXPECT_EQ(m.anlikKategoriToplamID, (std::vector<std::int32_t> { 12, 40, 7 }));
    EXPECT_EQ(m.IDAnaListe, (std::vector<std::int32_t> { 40, 12, 7 }));
    EXPECT_FALSE(m.NormalResim);
    EXPECT_EQ(app.host().log(), (std::vector<std::string> { "NormalResim   False" }));
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_TRUE(m.HomeResimKonumAZ->shown());
    ImageSelect& first = tile_at(m.AnaResimlerListe, 0);
    EXPECT_EQ(first.object().name, "40");
    EXPECT_EQ(first._KeyB, "b40");
    EXPECT_EQ(first.BegeniSayisi, 0);
    EXPECT_TRUE(has_thumbnail(first));
}

// A list that is in order already, either way round, comes out as a sorted one does, repeats
// kept.
TEST(HomeGrid, ListsInEitherOrderOrNoneComeOutHighestFirst)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 40));
    GameManager& m = app.manager();
    index_keywords(app, { { "Up", "3;7;7;12;40" }, { "Down", "40;12;7;7;3" }, { "Mixed", "7;40;3;12;7" } });
    for (char const* keyword : { "Up", "Down", "Mixed" }) {
        m.ListeKonturol(keyword);
        EXPECT_EQ(m.IDAnaListe, (std::vector<std::int32_t> { 40, 12, 7, 7, 3 })) << keyword;
    }
}

// Two list changes in one frame: the second list is the grid, every tile of it revealed, and no
// tile of the first list stays behind in a container.
TEST(HomeGrid, QuickListChangesLeaveOnlyTheLastList)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 20));
    GameManager& m = app.manager();
    index_keywords(app, { { "Sea", "12;20;7;3;1;2;4;5;6;8;9" }, { "Land", "3;5" } });
    app.host().frames(3);

    m.ListeKonturol("Sea");
    m.ListeKonturol("Land");
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_EQ(ids_of(m.AnaResimlerListe), (std::vector<std::int32_t> { 5, 3 }));
    EXPECT_EQ(m.HomeResimKonumAZ->child_count(), 2u);
    EXPECT_EQ(m.HomeResimKonum->child_count(), 0u);
    EXPECT_EQ(m.Havuz->child_count(), 58u);
    for (auto const& o : m.AnaResimlerListe) {
        EXPECT_EQ(o->scale().x, 1);
        EXPECT_TRUE(has_thumbnail(*tile_of(o)));
    }
    for (Object* cell : m.Havuz->children()) {
        EXPECT_FALSE(cell->get<ImageSelect>());
        EXPECT_FALSE(cell->get<engine::ImageView>());
        EXPECT_EQ(cell->name, "Cell");
    }
}

// A keyword that is not in the index (letter case counts) shows the notice with an empty grid,
// and 3 seconds later all pictures come back with an empty search field.
TEST(HomeGrid, UnknownKeywordShowsTheNoticeThenReturnsToAllPictures)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 12));
    GameManager& m = app.manager();
    index_keywords(app, { { "Sea", "12;7" } });
    if (m.GirilenVeri)
        m.GirilenVeri->set_text("sea");
    app.host().clear_log();

    m.ListeKonturol("sea");
    EXPECT_TRUE(m.KeyyokObje->active());
    EXPECT_TRUE(m.AnaResimlerListe.empty());
    EXPECT_EQ(m.HomeResimKonum->child_count(), 0u);
    app.host().advance(2.9);
    EXPECT_TRUE(m.KeyyokObje->active());
    app.host().advance(0.2);
    EXPECT_FALSE(m.KeyyokObje->active());
    EXPECT_TRUE(m.NormalResim);
    EXPECT_EQ(m.AnaResimlerListe.size(), 12u);
    if (m.GirilenVeri) {
        EXPECT_EQ(m.GirilenVeri->text(), "");
    }
    EXPECT_EQ(app.host().log(), (std::vector<std::string> { "NormalResim   False", "Hepsi Yenilendi." }));
}

// A list chosen while the notice's return is pending keeps its pictures.
TEST(HomeGrid, LaterListChangeCancelsThePendingReturn)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 12));
    GameManager& m = app.manager();
    index_keywords(app, { { "Sea", "12;7" } });

    m.ListeKonturol("sea");
    app.host().advance(1);
    m.ListeKonturol("Sea");
    EXPECT_FALSE(m.KeyyokObje->active());
    app.host().advance(3);
    EXPECT_FALSE(m.NormalResim);
    EXPECT_EQ(ids_of(m.AnaResimlerListe), (std::vector<std::int32_t> { 12, 7 }));
}

// A grid far longer than the pool holds cells only for its window, taken from the pool; every
// position can still be reached. With the pool used up, more cells of the same form are made:
// no picture is left out. A rebuild from the UI starts from a clean grid.
TEST(HomeGrid, PoolRunningOutLeavesNoPictureOut)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 300));
    GameManager& m = app.manager();
    ASSERT_EQ(m.AnaResimlerListe.size(), 300u);
    std::size_t const window = m.HomeResimKonum->child_count();
    EXPECT_GT(window, 9u);
    EXPECT_LT(window, 60u) << "cells for the rows in view and a margin";
    EXPECT_EQ(m.Havuz->child_count() + window, 60u) << "the rest wait in the pool";
    ASSERT_TRUE(m.TileAt(m.AnaResimlerListe, 299));
    EXPECT_EQ(m.TileAt(m.AnaResimlerListe, 299)->SiraNO, 299);
    EXPECT_EQ(m.TileAt(m.AnaResimlerListe, 299)->ImageNO, 1);

    while (m.Havuz->child_count() > 0)
        m.Havuz->child(0).destroy();
    m.IlkOlusumElle();
    EXPECT_EQ(m.tabloadi, "Lumorafull");
    EXPECT_EQ(m.AnaResimlerListe.size(), 300u);
    EXPECT_EQ(m.HomeResimKonum->child_count(), window) << "the window's cells came back and were taken again";
    EXPECT_EQ(m.Havuz->child_count(), 1u) << "the cell set up for position 299 came back too";
    for (std::size_t i = 0; i < window; ++i)
        EXPECT_EQ(tile_at(m.AnaResimlerListe, i).ImageNO, static_cast<std::int32_t>(300 - i)) << i;
    ASSERT_TRUE(m.TileAt(m.AnaResimlerListe, 150));
    EXPECT_EQ(m.Havuz->child_count(), 0u);
    ASSERT_TRUE(m.TileAt(m.AnaResimlerListe, 100)) << "a cell made when the pool had none";
    EXPECT_EQ(m.TileAt(m.AnaResimlerListe, 150)->ImageNO, 150);
    EXPECT_EQ(m.TileAt(m.AnaResimlerListe, 100)->ImageNO, 200);
}

// After scrolling a long grid from top to bottom, only the tiles in the zone hold thumbnails,
// and nothing else keeps one alive.
TEST(HomeGrid, ScrollingEndToEndKeepsOnlyTheZonesThumbnails)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 300));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));

    auto holders = [&] {
        long n = 0;
        for (auto const& o : m.AnaResimlerListe) {
            ImageSelect* tile = tile_of(o);
            if (!tile)
                continue;
            bool holds = has_thumbnail(*tile) || tile->KucukHafizaTexture;
            EXPECT_EQ(holds, overlaps_zone(app, *tile)) << tile->ImageNO;
            n += holds ? 1 : 0;
        }
        return n;
    };
    auto cells = [&] {
        return std::count_if(m.AnaResimlerListe.begin(), m.AnaResimlerListe.end(),
                             [](auto const& o) { return o.get() != nullptr; });
    };
    long at_top = holders();
    ASSERT_GT(at_top, 0);
    long others = gfx::Texture::alive() - at_top;

    for (int step = 1; step <= 80; ++step) {
        m.Bars->set_value(1.f - step / 80.f);
        app.host().frames(2);
        EXPECT_LE(cells(), 60) << "the window moves with the grid and never needs more than the pool (step " << step
                               << ")";
    }
    // The rows scrolled to last are set up in the frame after the bar moved and reported by the
    // zone at the next step: only then is the grid's quiet its own.
    app.host().frames(2);
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe, 60));
    app.host().frames(2);
    long at_bottom = holders();
    EXPECT_GT(at_bottom, 0);
    EXPECT_EQ(gfx::Texture::alive() - at_bottom, others);
    EXPECT_TRUE(has_thumbnail(tile_at(m.AnaResimlerListe, 299)));
    EXPECT_FALSE(m.AnaResimlerListe[0]) << "the top is out of the window: no cell, no picture";
    EXPECT_EQ(m.HomeResimKonum->child_count() + m.Havuz->child_count(), 60u) << "no cell was made or lost";
}

// Two records with one identifier: the lookup finds the first, and both tiles carry its values.
TEST(HomeGrid, DuplicateIdentifiersTakeTheFirstRecord)
{
    AppHarness app;
    app.serve_catalog(
        "Menu",
        R"([{"ID":5,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":1,"KeyA":"first","KeyB":"","KeyC":""},)"
        R"({"ID":5,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":2,"KeyA":"second","KeyB":"","KeyC":""}])");
    serve_pictures(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(m.IDILeBul(5));
    EXPECT_EQ(m.IDILeBul(5)->KeyA, "first");
    EXPECT_FALSE(m.IDILeBul(6));
    ASSERT_EQ(m.AnaResimlerListe.size(), 2u);
    EXPECT_EQ(tile_at(m.AnaResimlerListe, 0)._KeyA, "first");
    EXPECT_EQ(tile_at(m.AnaResimlerListe, 1)._KeyA, "first");
}

// A build called again without the tiles returned first (as a second catalog read does) finds its
// window's cells bound to the list it clears: they go back to the pool and the new window takes
// them, so no cell is left in the grid at a position of the old list.
TEST(HomeGrid, ABuildWithoutAReturnFirstLeavesNoCellBehind)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 300));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    m.Bars->set_value(0.5f);
    app.host().frames(2);
    std::size_t const window = m.HomeResimKonum->child_count();

    m.ResimleriVer();
    m.ResimleriVer();
    app.host().frames(2);
    EXPECT_EQ(m.HomeResimKonum->child_count() + m.Havuz->child_count(), 60u);
    EXPECT_LE(m.HomeResimKonum->child_count(), window);
    for (std::size_t i = 0; i < m.HomeResimKonum->child_count(); ++i) {
        engine::Object& cell = m.HomeResimKonum->child(i);
        ASSERT_TRUE(tile_of(&cell)) << i;
        EXPECT_EQ(m.AnaResimlerListe[static_cast<std::size_t>(tile_of(&cell)->SiraNO)].get(), &cell) << i;
        EXPECT_EQ(cell.grid_slot, tile_of(&cell)->SiraNO);
    }
    EXPECT_EQ(tile_at(m.AnaResimlerListe, 0).ImageNO, 300) << "the new list is shown from its top";
}
