// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// `lumora rotate --every` under a real systemd user manager: the timer it installs fires, and the
// service it starts sets the wallpaper of the session (plain X11 here).
#include "RealDesktops.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lumora::desktops {
namespace {

using namespace std::chrono_literals;

TEST(UserTimer, TheRotationTimerFiresAndItsServiceSetsTheWallpaper)
{
    if (auto missing = UserManager::missing())
        GTEST_SKIP() << missing.value() << " is not installed";
    if (auto why = UserManager::unhostable())
        GTEST_SKIP() << "a user manager cannot have a /run of its own here: " << *why;
    if (auto missing = XServer::missing())
        GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
    std::string why;
    Catalog catalog(why);
    ASSERT_FALSE(catalog.url().empty()) << why;
    LumoraUser user;
    user.favourites("[2]");
    Area const monitor { "screen", 0, 0, 1280, 800 };
    auto x = XServer::start(1280, 800, { monitor }, why);
    ASSERT_TRUE(x) << why;
    auto manager = UserManager::start(user.environment(), why);
    ASSERT_TRUE(manager) << why;
    // What a session's start does: the user manager learns the display.
    Ran imported = manager->systemctl({ "set-environment", "DISPLAY=" + x->display(), "XDG_SESSION_TYPE=x11",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/lumora-test-bus" });
    ASSERT_EQ(imported.status, 0) << imported.output;

    Env env = user.environment();
    Ran on = manager->run_inside(user.rotate_command({ "--every", "1h", "--target", "home" }, catalog.url()), env);
    ASSERT_EQ(on.status, 0) << on.output;
    EXPECT_TRUE(on.output.starts_with("Wallpaper changes every 1 h")) << on.output;
    Ran timers = manager->systemctl({ "list-timers", "--all" });
    EXPECT_NE(timers.output.find("lumora-rotate.timer"), std::string::npos) << timers.output;

    // The count starts when the timer comes on: the first change is one interval after enabling,
    // and systemd has the timer waiting for it.
    Ran timer = manager->systemctl({ "show", "lumora-rotate.timer", "-p", "ActiveState", "-p", "TimersMonotonic", "-p",
                                     "NextElapseUSecMonotonic" });
    EXPECT_NE(timer.output.find("ActiveState=active"), std::string::npos) << timer.output;
    EXPECT_NE(timer.output.find("{ OnActiveUSec=1h ;"), std::string::npos) << timer.output;
    EXPECT_NE(timer.output.find("{ OnUnitActiveUSec=1h ;"), std::string::npos) << timer.output;
    EXPECT_EQ(timer.output.find("NextElapseUSecMonotonic=infinity"), std::string::npos) << timer.output;
    EXPECT_EQ(timer.output.find("NextElapseUSecMonotonic=0\n"), std::string::npos) << timer.output;
    EXPECT_FALSE(user.wallpaper("background")) << "enabling changed the wallpaper at once";

    // An hour is too long to wait: the manager starts the timer's unit as the elapse would.
    Ran unit = manager->systemctl({ "show", "lumora-rotate.timer", "-p", "Unit", "--value" });
    ASSERT_EQ(unit.status, 0) << unit.output;
    std::string service = unit.output.substr(0, unit.output.find('\n'));
    EXPECT_EQ(service, "lumora-rotate.service");
    Ran fired = manager->systemctl({ "start", "--no-block", service });
    ASSERT_EQ(fired.status, 0) << fired.output;

    std::optional<gfx::Image> picture;
    auto until = std::chrono::steady_clock::now() + 150s;
    while (!(picture = user.wallpaper("background")) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(picture) << manager->systemctl({ "status", "lumora-rotate.service" }).output;
    Ran result = manager->systemctl({ "show", "lumora-rotate.service", "-p", "Result", "-p", "ExecMainStatus" });
    for (int i = 0; i < 100 && result.output.find("ExecMainStatus=0") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        result = manager->systemctl({ "show", "lumora-rotate.service", "-p", "Result", "-p", "ExecMainStatus" });
    }
    EXPECT_NE(result.output.find("Result=success"), std::string::npos) << result.output;
    auto shown = x->capture(monitor);
    ASSERT_TRUE(shown);
    EXPECT_LT(difference(*shown, filled(*picture, 1280, 800)), 6);

    Ran off = manager->run_inside(user.rotate_command({ "--stop" }, catalog.url()), env);
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_EQ(manager->systemctl({ "is-enabled", "lumora-rotate.timer" }).status == 0, false);
}

}
}
