// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The connectivity probe and its retry, through the test host against a local server: what the
// panel and the sections show, and that a retry that gets through reloads the scene.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "usecases/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

using lumora::GameManager;
using lumora::testing::AppHarness;
using lumora::testing::StubHttpServer;

namespace {

std::string const catalog
    = R"([{"ID":5,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":0,"KeyA":"a","KeyB":"b","KeyC":"c"}])";

std::size_t lines_with(AppHarness& app, std::string const& fragment)
{
    auto const& log = app.host().log();
    return std::count_if(log.begin(), log.end(),
                         [&](std::string const& l) { return l.find(fragment) != std::string::npos; });
}

bool panel_shown(AppHarness& app) { return app.manager().InternetYokPanel && app.manager().InternetYokPanel->shown(); }

}

// A probe that fails for want of a connection or with an HTTP error shows the panel and hides the
// sections it stands in for; the error text is logged.
TEST(Connectivity, FailedProbeShowsThePanel)
{
    struct Case {
        char const* name;
        bool refused;
        char const* logged;
    };
    for (Case c : { Case { "Refused", true, "onnect" }, Case { "Http500", false, "HTTP 500" } }) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        app.serve_catalog("Menu", catalog);
        if (c.refused)
            app.settings().probe = AppHarness::refused_address();
        else
            app.server().reply("GET", AppHarness::probe_path, 500, "down");
        app.start("Menu");
        ASSERT_TRUE(app.settle());

        GameManager& m = app.manager();
        EXPECT_TRUE(panel_shown(app));
        ASSERT_TRUE(m.Katagoriy);
        EXPECT_FALSE(m.Katagoriy->shown());
        ASSERT_TRUE(m.HomeResimKonum);
        EXPECT_FALSE(m.HomeResimKonum->shown());
        EXPECT_TRUE(app.host().logged(c.logged));
        EXPECT_TRUE(app.host().exists("RetryButton"));
    }
}

// The probe that answers shows the home grid's main container, even when the home list is short
// enough for the short-list container, which the grid build chose.
TEST(Connectivity, ProbeThatAnswersShowsTheHomeGrid)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog);
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    EXPECT_FALSE(panel_shown(app));
    EXPECT_EQ(m.IDAnaListe.size(), 1u);
    ASSERT_TRUE(m.HomeResimKonum);
    EXPECT_TRUE(m.HomeResimKonum->shown());
}

// A later probe that gets through hides the panel again without a reload.
TEST(Connectivity, LaterProbeRemovesThePanel)
{
    AppHarness app;
    app.server().reply("GET", AppHarness::probe_path, 503, "");
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(panel_shown(app));
    lumora::engine::Handle<GameManager> before = &app.manager();

    app.server().reply("GET", AppHarness::probe_path, 204, "");
    app.manager().NetKonturolEt();
    ASSERT_TRUE(app.settle());
    EXPECT_FALSE(panel_shown(app));
    EXPECT_TRUE(before) << "a probe must not reload the scene";
}

// Offline at start: no catalog, the panel. Retry still offline: the panel stays and nothing reloads.
// Retry once online: the scene loads afresh and the catalog is fetched again.
TEST(Connectivity, RetryReloadsTheSceneOnlyOnceOnline)
{
    for (char const* scene : { "Menu", "Yatay" }) {
        SCOPED_TRACE(scene);
        AppHarness app;
        std::string const offline = AppHarness::refused_address();
        app.settings().server = offline;
        app.start(scene);
        ASSERT_TRUE(app.settle());
        ASSERT_TRUE(panel_shown(app));
        EXPECT_TRUE(app.manager().Orjinaldata.empty());

        lumora::engine::Handle<GameManager> first = &app.manager();
        app.host().tap("RetryButton");
        ASSERT_TRUE(app.settle());
        EXPECT_TRUE(panel_shown(app));
        EXPECT_TRUE(first) << "the scene was reloaded while offline";

        // The machine comes back: the server answers at its address from now on.
        lumora::Settings& live = app.engine().service<lumora::Settings>();
        live.server = app.server().base_url();
        app.serve_catalog(scene, catalog);
        app.host().tap("RetryButton");
        ASSERT_TRUE(app.settle());
        EXPECT_FALSE(first) << "the scene was not reloaded";
        EXPECT_EQ(app.engine().active_scene_name(), scene);
        EXPECT_EQ(app.server().count(AppHarness::catalog_path(scene)), 1u);
        EXPECT_EQ(app.manager().sayim, 1);
        EXPECT_FALSE(panel_shown(app));
    }
}

// Asking for a probe while one is under way leaves that one to finish (so a grid that asks for a
// probe per tile leaves one); the probe and the retry do not cancel each other.
TEST(Connectivity, OneProbeAndOneRetryAtATime)
{
    AppHarness app;
    auto answers = StubHttpServer::gate();
    app.server().reply("GET", AppHarness::probe_path, StubHttpServer::Reply::text("down", 500).held_by(answers));
    app.start("Menu");
    app.host().frame();
    GameManager& m = app.manager();
    for (int i = 0; i < 20; ++i) {
        m.NetKonturolEt();
        m.NetKonturolManuel();
    }
    answers->open();
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(lines_with(app, "HTTP 500"), 2u);
    EXPECT_TRUE(panel_shown(app));
}
