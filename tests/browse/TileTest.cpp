// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The picture tile and the scroll trigger zone against a local server: the addresses a tile builds,
// thumbnails loaded as cells enter the zone and freed as they leave, aborted downloads, and the
// replies of the details script.
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollBar.h"
#include "platform/net/WebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;
using namespace std::chrono_literals;

namespace {

std::string thumbnail_of(std::int32_t id)
{
    return "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(" + std::to_string(id) + ").jpg";
}

// Scrolls the home grid and lets the trigger zone see the new positions.
void scroll_home(AppHarness& app, float value)
{
    app.manager().Bars->set_value(value);
    app.host().frames(2);
}

}

// Both addresses come from the identifier, the identity word and the layout; what a builder
// copied from the catalog is replaced when the tile starts, and the thumbnail is fetched from the
// built address.
TEST(Tile, BuildsItsAddressesFromTheIdentifierAndLayout)
{
    struct Case {
        char const* scene;
        std::int32_t id;
        char const* thumbnail;
        char const* full_size;
    };
    for (Case c : { Case { "Menu", 57, "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(57).jpg",
                           "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(57).jpg" },
                    Case { "Yatay", 0, "/WallpaperPhotos/LumoraPhotos/TabletSmall/LumoraWideSmall%20(0).jpg",
                           "/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(0).jpg" } }) {
        SCOPED_TRACE(c.scene);
        AppHarness app;
        app.serve_catalog(c.scene, "[]");
        serve_pictures(app.server());
        app.start(c.scene);
        ASSERT_TRUE(app.settle());

        engine::Object& cell = make_tile_cell(*app.manager().HomeResimKonum);
        auto& tile = cell.add<ImageSelect>();
        tile.Manager = &app.manager();
        tile.ImageNO = c.id;
        tile.KucukBoyURL = "http://elsewhere.example/catalog-thumbnail.jpg";
        tile.BuyukBoyURl = "http://elsewhere.example/catalog-picture.jpg";
        app.host().frame();
        EXPECT_EQ(tile.KucukBoyURL, app.server().url(c.thumbnail));
        EXPECT_EQ(tile.BuyukBoyURl, app.server().url(c.full_size));

        tile.Tetiklen();
        EXPECT_EQ(cell.name, std::to_string(c.id));
        ASSERT_TRUE(app.host().run_until([&] { return has_thumbnail(tile); }));
        EXPECT_EQ(app.server().count(c.thumbnail), 1u);
    }
}

// A cell entering the zone shows the loading picture and downloads; leaving frees the thumbnail
// (nothing holds it any more); entering again downloads it afresh.
TEST(Tile, ZoneLoadsOnEnterFreesOnLeaveAndReloadsOnReturn)
{
    AppHarness app;
    // What is checked is that the tile asks again; the disk cache would answer it without a request.
    app.settings().cache_mb = 0;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 30));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));

    ImageSelect& first = tile_at(m.AnaResimlerListe, 0);
    ASSERT_TRUE(has_thumbnail(first));
    EXPECT_EQ(first.object().name, "30");
    EXPECT_FALSE(m.AnaResimlerListe[27]) << "a position far below the view holds no cell";
    EXPECT_EQ(app.server().count(thumbnail_of(30)), 1u);
    EXPECT_EQ(app.server().count(thumbnail_of(3)), 0u);
    std::weak_ptr<gfx::Texture const> thumbnail = shown(first);
    // Just below the zone, in the window's margin: a cell whose tile was never triggered.
    ImageSelect* below = first_outside_zone(app);
    ASSERT_TRUE(below);
    EXPECT_FALSE(below->BilgilerVerildi) << "a tile below the view is never triggered";
    EXPECT_EQ(below->object().name, "Cell");

    scroll_home(app, 0);
    EXPECT_FALSE(m.AnaResimlerListe[0]) << "the top row left the window: its cell went back to the pool";
    EXPECT_TRUE(thumbnail.expired()) << "the thumbnail is freed once its tile leaves the zone";
    // The cells of the rows scrolled to are set up in the frame after the bar moved, and the zone
    // reports them at the next step.
    ASSERT_TRUE(
        app.host().run_until([&] { return m.AnaResimlerListe[27] && has_thumbnail(tile_at(m.AnaResimlerListe, 27)); }));
    EXPECT_EQ(tile_at(m.AnaResimlerListe, 27).object().name, "3");

    m.Bars->set_value(1);
    ASSERT_TRUE(app.host().run_until([&] { return m.AnaResimlerListe[0] && shown(tile_at(m.AnaResimlerListe, 0)); }));
    ImageSelect& back = tile_at(m.AnaResimlerListe, 0);
    EXPECT_EQ(shown(back), back.placeholder) << "the loading picture shows until the download is in";
    EXPECT_TRUE(back.placeholder);
    EXPECT_TRUE(back.object().get<engine::ImageView>()->enabled);
    // The zone reports the cell a step after it was set up, so a quiet grid may not have asked yet:
    // what is waited for is the thumbnail itself.
    ASSERT_TRUE(app.host().run_until([&] { return has_thumbnail(tile_at(m.AnaResimlerListe, 0)); }));
    EXPECT_EQ(tile_at(m.AnaResimlerListe, 0).object().name, "30");
    EXPECT_EQ(app.server().count(thumbnail_of(30)), 2u) << "no cache: a tile back in view downloads again";
}

// Scrolling past cells before their thumbnails arrive aborts those downloads; the cells show
// nothing until they enter the zone again.
TEST(Tile, FastScrollAbortsTheDownloadsOfCellsThatLeft)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(30));
    serve_pictures(app.server(), 400ms);
    serve_details(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.TetikleyiciObje->shown(); }));
    app.host().frames(2);
    ImageSelect& first = tile_at(m.AnaResimlerListe, 0);
    ASSERT_TRUE(first.routine_running(ImageSelect::thumbnail_routine));
    net::WebRequestRef request = first.request;
    ASSERT_TRUE(request);

    // Halfway down the first rows are still in the window (its margin) but out of the zone.
    scroll_home(app, 0.75f);
    EXPECT_FALSE(first.request) << "leaving the zone let go of the request";
    EXPECT_TRUE(request->done());
    scroll_home(app, 0);
    EXPECT_TRUE(app.server().wait_for_abandoned(9, 3s)) << "the server saw the aborted requests go";
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_FALSE(m.AnaResimlerListe[i]) << i << ": out of the window, no cell and no picture";

    scroll_home(app, 1);
    ASSERT_TRUE(
        app.host().run_until([&] { return m.AnaResimlerListe[0] && has_thumbnail(tile_at(m.AnaResimlerListe, 0)); }));
}

// A thumbnail that has arrived but not yet been taken by its routine when the tile is released
// never lands on the released tile.
TEST(Tile, ReleasedTileIgnoresAReplyAlreadyInHand)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 30));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    // A cell in the window below the view, never triggered.
    ASSERT_TRUE(first_outside_zone(app));
    ImageSelect& tile = *first_outside_zone(app);

    tile.Tetiklen();
    ASSERT_TRUE(tile.request);
    net::WebRequestRef request = tile.request;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!request->done() && std::chrono::steady_clock::now() < deadline)
        app.platform().web().poll(10ms);
    ASSERT_TRUE(request->done());
    ASSERT_TRUE(request->texture());

    tile.Dispose();
    app.host().frames(2);
    EXPECT_FALSE(has_thumbnail(tile));
    EXPECT_FALSE(tile.KucukHafizaTexture);
}

// The details reply: four parts or more (a trailing separator included) give the like count and
// keywords and make the like button usable; fewer make it unusable and keep the labels; a count
// that is not a number changes nothing.
TEST(Tile, DetailsRepliesFillTheViewerOrDisableTheLikeButton)
{
    struct Case {
        std::int32_t id;
        char const* reply;
        bool usable_before;
        bool usable_after;
        char const* count;
        char const* key_a;
    };
    Case const cases[] = {
        { 1, "128;Sea;Night;Blue", false, true, "128", "Sea" },
        { 2, "128;Sea;Night;Blue;", false, true, "128", "Sea" },
        { 3, "128;Sea;Night", true, false, "0", "k0" },
        { 4, "many;Sea;Night;Blue", true, true, "0", "k1" },
    };
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(4));
    serve_pictures(app.server());
    serve_details(app.server(), [&cases](std::int32_t id) { return StubHttpServer::Reply::text(cases[id - 1].reply); });
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));

    for (Case const& c : cases) {
        SCOPED_TRACE(c.reply);
        ImageSelect* tile = nullptr;
        for (auto const& o : m.AnaResimlerListe)
            if (tile_of(o)->ImageNO == c.id)
                tile = tile_of(o);
        ASSERT_TRUE(tile);
        m.begeniButton->usable = c.usable_before;
        app.host().tap(tile->object());
        ASSERT_TRUE(m.ResimDetayMenu->active());
        ASSERT_TRUE(app.host().run_until([&] { return !tile->routine_running(ImageSelect::details_routine); }));
        EXPECT_EQ(m.begeniButton->usable, c.usable_after);
        EXPECT_EQ(m.KeyBegeniSayisi->text, c.count);
        EXPECT_EQ(m.KeyA->text, c.key_a);
        m.GeriButtons();
        app.host().frame();
    }
}

// Stopping a tile's download keeps the loading picture and lets the request go; the next entry
// into the zone downloads again.
TEST(Tile, StoppingADownloadKeepsTheLoadingPicture)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(3));
    serve_pictures(app.server(), 300ms);
    serve_details(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.TetikleyiciObje->shown(); }));
    app.host().frames(2);
    ImageSelect& tile = tile_at(m.AnaResimlerListe, 0);
    ASSERT_TRUE(tile.routine_running(ImageSelect::thumbnail_routine));

    tile.resimindirmeyiDurdur();
    EXPECT_FALSE(tile.routine_running(ImageSelect::thumbnail_routine));
    EXPECT_FALSE(tile.request);
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    app.host().advance(0.5);
    EXPECT_EQ(shown(tile), tile.placeholder);

    tile.TekrarIndir();
    ASSERT_TRUE(app.host().run_until([&] { return has_thumbnail(tile); }));
}
