// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The catalog server stops in the middle of a session: what the user sees of the thumbnails, the
// viewer and the no-connection panel, and where a retry that gets through brings them back. A
// server that accepts and never answers shows the loading state until the probe gives up.
#include "browse/PictureServer.h"

#include "catalog/VeritabaniManager.h"
#include "usecases/Settings.h"
#include "platform/engine/InputField.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lumora::testing {
namespace {

using namespace pictures;
using engine::Object;

bool panel_shown(AppHarness& app) { return app.manager().InternetYokPanel && app.manager().InternetYokPanel->active(); }

// The tiles of a grid whose views show this texture; with `zone`, only those inside it (on screen).
int tiles_showing(ObjectList const& list, gfx::TextureRef const& texture, Object const* zone = nullptr)
{
    auto inside = [zone](Object const& o) {
        if (!zone)
            return true;
        engine::Rect a = o.rect(), b = zone->rect();
        return a.x < b.right() && b.x < a.right() && a.y < b.top() && b.y < a.top();
    };
    int n = 0;
    for (auto const& object : list) {
        if (ImageSelect* tile = tile_of(object); tile && texture && shown(*tile) == texture && inside(tile->object()))
            ++n;
    }
    return n;
}

TEST(StoppedServer, FailedThumbnailsSayCouldNotLoadBringUpThePanelAndLoadWhenTriggeredAgain)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 60));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    ASSERT_FALSE(panel_shown(app));

    // Thumbnails fail, first with an answer (the server is there), then for want of a server.
    app.server().on_prefix("GET", "/WallpaperPhotos/",
                           [](StubHttpServer::Request const&) { return StubHttpServer::Reply::text("gone", 404); });
    app.host().drag("HomeScroll", 0, -700);
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    gfx::TextureRef const failed = m.CouldNotLoadPicture();
    ASSERT_TRUE(failed);
    int const after_404 = tiles_showing(m.AnaResimlerListe, failed);
    EXPECT_GT(after_404, 0) << "a tile whose download failed shows the could-not-load picture";
    app.host().frame();
    EXPECT_EQ(tiles_showing(m.AnaResimlerListe, m.YukleniyorResmi(), m.TetikleyiciObje.get()), 0)
        << "no tile on screen keeps spinning";
    EXPECT_FALSE(panel_shown(app)) << "an answer that is an error is no missing connection";

    // Triggered again (as the viewer does when it pages to it), a failed tile asks again.
    ImageSelect* again = nullptr;
    for (auto const& object : m.AnaResimlerListe) {
        if (ImageSelect* tile = tile_of(object); tile && shown(*tile) == failed)
            again = tile;
    }
    ASSERT_NE(again, nullptr);
    serve_pictures(app.server());
    again->Tetiklen();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_TRUE(has_thumbnail(*again));
    EXPECT_NE(shown(*again), failed);

    app.server().stop();
    app.host().drag("HomeScroll", 0, -700);
    EXPECT_TRUE(app.host().run_until([&] { return panel_shown(app); }))
        << "a thumbnail without a server brings up the panel";
}

// The viewer opened after the server stopped brings up the panel (its details and its picture
// fail); the retry, once the server is back, reloads the scene on the section that was shown.
TEST(StoppedServer, RetryComesBackToTheSectionThatWasShown)
{
    for (char const* section : { "Random", "Begenilenler" }) {
        SCOPED_TRACE(section);
        AppHarness app;
        ASSERT_TRUE(start_with_pictures(app, "Menu", 30));
        GameManager& m = app.manager();
        bool const random = std::string(section) == "Random";
        if (!random)
            m.Orjinaldatabase = { 7 };
        app.host().tap(random ? "RandomButton" : "LikedButton");
        ASSERT_TRUE(settle_grid(app, random ? m.RandomResimlerListe : m.BegenilenResimlerListe));

        app.server().stop();
        ObjectList const& grid = random ? m.RandomResimlerListe : m.BegenilenResimlerListe;
        ASSERT_FALSE(grid.empty());
        app.host().tap(tile_at(grid, 0).object());
        ASSERT_TRUE(m.ResimDetayMenu->active());
        ASSERT_TRUE(app.host().run_until([&] { return panel_shown(app); }));

        // The server comes back at another address; the retry gets through and reloads.
        StubHttpServer back;
        back.reply("GET", AppHarness::probe_path, 204, "");
        back.reply("GET", AppHarness::catalog_path("Menu"),
                   StubHttpServer::Reply::bytes(catalog_of(30), "application/json"));
        serve_pictures(back);
        app.engine().service<Settings>().server = back.base_url();
        Handle<GameManager> first(&m);
        app.host().tap("RetryButton");
        ASSERT_TRUE(app.host().run_until([&] { return !first; }));
        ASSERT_TRUE(app.settle());
        EXPECT_FALSE(panel_shown(app));
        EXPECT_TRUE(app.host().object(section).active());
        EXPECT_FALSE(app.host().scene().find_any("Home")->shown());
        EXPECT_EQ(app.manager().AcikKalacakMenu->name, section);
        if (random) {
            int filled = 0;
            for (auto const& cell : app.manager().RandomResimlerListe)
                filled += cell && cell->shown() && cell->get<ImageSelect>() ? 1 : 0;
            EXPECT_EQ(filled, 15) << "the section is filled once the catalog is in";
        }

        // A later reload (a layout switch) starts at home again.
        app.manager().SahneGecYatay();
        back.reply("GET", AppHarness::catalog_path("Yatay"),
                   StubHttpServer::Reply::bytes(catalog_of(30), "application/json"));
        ASSERT_TRUE(app.host().run_until([&] { return app.engine().active_scene_name() == "Yatay"; }));
        ASSERT_TRUE(app.settle());
        EXPECT_TRUE(app.host().object("Home").active());
    }
}

// A server that takes connections and never answers: the loading state is up while the catalog is
// awaited, and section taps meanwhile do not keep the probe from ending with the panel.
TEST(SilentServer, ShowsTheLoadingStateAndThePanelComesDespiteSectionTaps)
{
    AppHarness app;
    app.settings().transfer_timeout = 1;
    app.server().reply("GET", AppHarness::probe_path, StubHttpServer::Reply::never());
    app.server().reply("GET", AppHarness::catalog_path("Menu"), StubHttpServer::Reply::never());
    app.start("Menu");
    app.host().frame();
    ASSERT_TRUE(app.host().exists("CatalogLoading"));

    // Taps keep coming until the panel is up (the probe times out after a second); the time limit
    // only ends a run in which it never comes.
    bool panel = false;
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; !panel && std::chrono::steady_clock::now() < give_up; ++i) {
        app.host().tap(i % 2 ? "HomeButton" : "RandomButton");
        app.engine().wait_for_io(std::chrono::milliseconds(20));
        app.host().frame();
        panel = panel_shown(app);
    }
    EXPECT_TRUE(panel) << "every tap restarted the probe, so it never ended";
    ASSERT_TRUE(app.host().run_until([&] { return !app.loader().routine_running("SiteVeriGelsin"); }));
    EXPECT_FALSE(app.host().scene().find_any("CatalogLoading")->shown());
}

}
}
