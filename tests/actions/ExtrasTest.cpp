// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The maker's other apps, the rating prompt, the delayed close of the other-apps panel, and quitting,
// on the virtual clock against a local server, with a link opener that records instead of opening.
#include "RecordingLinkOpener.h"

#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "platform/net/WebClient.h"
#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace lumora;
using namespace lumora::testing;
using namespace std::chrono_literals;

namespace {

constexpr char const* maker = "https://apps.lumora.example/maker";

struct ExtrasApp {
    RecordingLinkOpener links; // outlives the app
    AppHarness app;

    explicit ExtrasApp(StubHttpServer::Reply other_games = StubHttpServer::Reply::text(maker))
    {
        app.serve_catalog("Menu", "[]");
        app.server().reply("GET", "/OtherGames.txt", other_games);
    }
    void start()
    {
        if (app.started())
            app.relaunch("Menu");
        else
            app.start("Menu");
        app.engine().provide<services::LinkOpener>(links);
        ASSERT_TRUE(app.settle());
    }
    GameManager& manager() { return app.manager(); }
    bool link_request_done()
    {
        return app.host().run_until([&] { return !manager().routine_running("DigeruygulamalarLinkGel"); });
    }
};

}

// Only a good answer is opened, white space around it removed; anything else is logged once,
// never reaches the system, and tells the user in a notice why the link did not open.
TEST(OtherApps, OnlyAWebAddressFromASuccessfulRequestIsOpened)
{
    struct Case {
        char const* name;
        StubHttpServer::Reply reply;
        std::vector<std::string> opened;
        char const* why_not;
        char const* notice;
    };
    StubHttpServer::Reply cut_off = StubHttpServer::Reply::text(maker);
    cut_off.announced_length = 4096;
    std::string const unreachable = "the catalog server cannot be reached; check the connection and try again";
    Case const cases[] = {
        { "good address", StubHttpServer::Reply::text(maker), { maker }, nullptr, nullptr },
        { "white space around",
          StubHttpServer::Reply::text(std::string("  \t") + maker + "\r\n"),
          { maker },
          nullptr,
          nullptr },
        { "empty reply",
          StubHttpServer::Reply::text(""),
          {},
          "the file is empty",
          "the catalog server gave no address" },
        { "server error",
          StubHttpServer::Reply::text(maker, 500),
          {},
          "HTTP 500",
          "the catalog server answered HTTP 500" },
        { "redirect", StubHttpServer::Reply::text(maker, 302), {}, "HTTP 302", "the catalog server answered HTTP 302" },
        { "cut off", cut_off, {}, "", unreachable.c_str() },
        { "script",
          StubHttpServer::Reply::text("javascript:alert(1)"),
          {},
          "not an http or https address with a host",
          "the catalog server gave no web address" },
        { "local file",
          StubHttpServer::Reply::text("file:///etc/passwd"),
          {},
          "not an http or https address with a host",
          "the catalog server gave no web address" },
    };
    ExtrasApp e;
    e.start();
    e.app.host().tap("OtherAppsButton");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        e.app.server().reply("GET", "/OtherGames.txt", c.reply);
        e.links.opened.clear();
        e.app.host().clear_log();
        e.app.host().tap("OthersLinkButton");
        ASSERT_TRUE(e.link_request_done());
        EXPECT_EQ(e.links.opened, c.opened);
        if (c.why_not) {
            ASSERT_EQ(e.app.host().log().size(), 2u);
            EXPECT_TRUE(e.app.host().log()[0].starts_with(std::string("OtherGames.txt: not opened: ") + c.why_not))
                << e.app.host().log()[0];
            EXPECT_EQ(e.app.host().log()[1], std::string("notice: Could not open the link: ") + c.notice);
        } else {
            EXPECT_EQ(e.app.host().log(), std::vector<std::string> {});
        }
    }
}

// The exit question until the user rates; the rate button stores it, opens the same address and
// leaves the panel up; the back key takes the question away, and from then on quits, in this run
// and the next.
TEST(RatingPrompt, RatingStopsTheQuestionAndTheBackKeyQuits)
{
    ExtrasApp e;
    e.start();
    e.app.host().key(engine::Key::Back);
    EXPECT_TRUE(e.app.host().exists("KapatSorMenu"));
    EXPECT_FALSE(e.app.engine().quit_requested());

    e.app.host().tap("RateButton");
    EXPECT_EQ(e.app.platform().prefs().get_int("OylamaDurum", 0), 1);
    ASSERT_TRUE(e.link_request_done());
    EXPECT_EQ(e.links.opened, std::vector<std::string> { maker });
    EXPECT_TRUE(e.app.host().exists("KapatSorMenu"));

    e.app.host().key(engine::Key::Back);
    EXPECT_FALSE(e.app.host().exists("KapatSorMenu"));
    EXPECT_FALSE(e.app.engine().quit_requested());
    e.app.host().key(engine::Key::Back);
    EXPECT_TRUE(e.app.engine().quit_requested());

    e.start();
    e.app.host().key(engine::Key::Back);
    EXPECT_FALSE(e.app.host().exists("KapatSorMenu"));
    EXPECT_TRUE(e.app.engine().quit_requested());
}

// The panel goes one second after the close button, not before; meanwhile it takes no taps, so a
// click on a section button below it reaches the button at once. Opened again, it takes taps again.
TEST(OtherApps, PanelClosesOneSecondAfterTheTapAndLetsClicksThroughMeanwhile)
{
    ExtrasApp e;
    e.start();
    e.app.host().tap("OtherAppsButton");
    ASSERT_TRUE(e.app.host().exists("OthersPanel"));
    e.app.host().tap("OthersCloseButton");
    double const tapped = e.app.engine().time();
    e.app.host().tap("PopularButton");
    EXPECT_EQ(e.manager().MevcutIDNo, 2) << "the click under the closing panel was swallowed";
    e.app.host().advance(tapped + 0.99 - e.app.engine().time());
    EXPECT_TRUE(e.app.host().exists("OthersPanel"));
    e.app.host().advance(0.02);
    EXPECT_FALSE(e.app.host().exists("OthersPanel"));

    e.app.host().tap("OtherAppsButton");
    e.app.host().tap("HomeButton");
    EXPECT_EQ(e.manager().MevcutIDNo, 2) << "the open panel let a click through";
}

// Quitting with a download under way ends it at once; what was changed is already on the disk.
TEST(Quit, EndsDownloadsAndKeepsWhatWasStored)
{
    ExtrasApp e(StubHttpServer::Reply::never());
    e.start();
    e.app.host().tap("OtherAppsButton");
    e.app.host().tap("ONSesButton");
    e.app.host().tap("OthersLinkButton");
    ASSERT_TRUE(e.app.host().run_until([&] { return e.app.server().count("/OtherGames.txt") == 1; }));
    EXPECT_EQ(e.app.platform().web().in_flight(), 1u);

    e.app.host().key(engine::Key::Back); // closes the other-apps panel
    e.app.host().key(engine::Key::Back); // the exit question
    e.app.host().tap("QuitButton");
    EXPECT_TRUE(e.app.engine().quit_requested());
    EXPECT_EQ(e.app.platform().web().in_flight(), 0u);
    EXPECT_TRUE(e.app.server().wait_for_abandoned(1));
    e.app.host().frames(2);
    EXPECT_EQ(e.links.opened, std::vector<std::string> {});
    EXPECT_EQ(store::PrefsStore(e.app.data() / "prefs.json").get_int("SesDurum", -1), 1);
}
