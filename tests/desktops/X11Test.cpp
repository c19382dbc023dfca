// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Plain X11 (Xvfb, RandR monitors made with xrandr --setmonitor, feh): what `lumora rotate` sets is
// read back from the root window, monitor by monitor.
#include "RealDesktops.h"
#include "platform/services/wallpaper/EachMonitorWallpaper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace lumora::desktops {
namespace {

struct Layout {
    char const* name;
    int width;
    int height;
    std::vector<Area> monitors;
};

std::vector<Layout> const layouts {
    { "one landscape", 1280, 800, { { "screen", 0, 0, 1280, 800 } } },
    { "landscape beside a rotated portrait", 2080, 1280, { { "L", 0, 0, 1280, 800 }, { "P", 1280, 0, 800, 1280 } } },
    { "two landscape of different resolutions",
      3200,
      1080,
      { { "A", 0, 0, 1920, 1080 }, { "B", 1920, 0, 1280, 800 } } },
};

// A picture scaled to fill a monitor differs from our own scaling of it by a little at its edges.
constexpr double scaled_alike = 6;
// A picture cut to the monitor's own size is shown as it is.
constexpr double shown_as_is = 1;

class X11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = XServer::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
        std::string why;
        catalog = std::make_unique<Catalog>(why);
        ASSERT_FALSE(catalog->url().empty()) << why;
        user.favourites("[1,2]");
    }

    std::unique_ptr<Catalog> catalog;
    LumoraUser user;
};

TEST_F(X11, TheWallpaperAndEachMonitorShowOnTheRootPixelForPixel)
{
    for (auto const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::string why;
        auto x = XServer::start(layout.width, layout.height, layout.monitors, why);
        ASSERT_TRUE(x) << why;

        Ran home = user.rotate({ "--target", "home" }, catalog->url(), x->session());
        ASSERT_EQ(home.status, 0) << home.output;
        EXPECT_TRUE(home.output.starts_with("Wallpaper set: home screen: 0000")) << home.output;
        auto picture = user.wallpaper("background");
        ASSERT_TRUE(picture);
        for (auto const& monitor : layout.monitors) {
            auto shown = x->capture(monitor);
            ASSERT_TRUE(shown);
            EXPECT_LT(difference(*shown, filled(*picture, monitor.width, monitor.height)), scaled_alike)
                << monitor.name;
        }

        Ran each = user.rotate({ "--target", "each-monitor" }, catalog->url(), x->session());
        ASSERT_EQ(each.status, 0) << each.output;
        EXPECT_TRUE(each.output.starts_with("Wallpaper set on each monitor")) << each.output;
        for (auto const& monitor : layout.monitors) {
            auto written = user.wallpaper(services::EachMonitorWallpaper::file_kind({ monitor.name }));
            ASSERT_TRUE(written) << monitor.name;
            EXPECT_EQ(written->width, monitor.width);
            EXPECT_EQ(written->height, monitor.height);
            auto shown = x->capture(monitor);
            ASSERT_TRUE(shown);
            EXPECT_LT(difference(*shown, *written), shown_as_is) << monitor.name;
            // The next favourite, not the one before it: the comparison tells pictures apart.
            EXPECT_GT(difference(*shown, filled(*picture, monitor.width, monitor.height)), 4 * scaled_alike)
                << monitor.name;
        }
    }
}

// feh has no lock screen: "both" sets the desktop and says what it left, the lock screen alone is
// refused, and the screen keeps what it showed.
TEST_F(X11, TheLockScreenIsNotSupportedAndSaysSo)
{
    Area const monitor { "screen", 0, 0, 1280, 800 };
    std::string why;
    auto x = XServer::start(1280, 800, { monitor }, why);
    ASSERT_TRUE(x) << why;
    Ran both = user.rotate({ "--target", "both" }, catalog->url(), x->session());
    ASSERT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(both.output.starts_with("Wallpaper set, but the lock screen was not changed")) << both.output;
    auto picture = user.wallpaper("both");
    ASSERT_TRUE(picture);
    auto before = x->capture(monitor);
    ASSERT_TRUE(before);
    EXPECT_LT(difference(*before, filled(*picture, 1280, 800)), scaled_alike);

    Ran lock = user.rotate({ "--target", "lock" }, catalog->url(), x->session());
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(lock.output.starts_with("Could not set the lock screen: this desktop has no lock-screen wallpaper"))
        << lock.output;
    auto after = x->capture(monitor);
    ASSERT_TRUE(after);
    EXPECT_LT(difference(*before, *after), 0.01);
}

// With a session bus that can start the real desktop portal, and GNOME's portal backend installed,
// the portal would answer "done" for GNOME while the X root kept its old picture: feh sets it.
TEST_F(X11, ASessionBusWithAnotherDesktopsPortalDoesNotKeepFehFromSettingIt)
{
    if (missing_program({ "dbus-daemon" }))
        GTEST_SKIP() << "dbus-daemon is not installed";
    Area const monitor { "screen", 0, 0, 1280, 800 };
    std::string why;
    auto x = XServer::start(1280, 800, { monitor }, why);
    ASSERT_TRUE(x) << why;
    auto bus = SessionBus::start({ { "DISPLAY", x->display() } }, why);
    ASSERT_TRUE(bus) << why;
    Ran home = user.rotate({ "--target", "home" }, catalog->url(), x->session(bus->address()));
    ASSERT_EQ(home.status, 0) << home.output;
    EXPECT_NE(home.output.find("wallpaper background: feh: ok"), std::string::npos) << home.output;
    auto picture = user.wallpaper("background");
    ASSERT_TRUE(picture);
    auto shown = x->capture(monitor);
    ASSERT_TRUE(shown);
    EXPECT_LT(difference(*shown, filled(*picture, 1280, 800)), scaled_alike);
}

// The processes that were started on this display (it is in their environment), but the X server.
std::vector<std::string> started_on(std::string const& display)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (env.find(std::string("DISPLAY=") + display + '\0') == std::string::npos)
            continue;
        std::ifstream cmd(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (!line.starts_with("Xvfb") && !line.empty())
            found.push_back(entry.path().filename().string() + ": " + line);
    }
    return found;
}

// With dbus-x11 installed and no session bus named, SDL's libdbus would start one for the window
// (dbus-launch), and it would outlive the app.
TEST_F(X11, NoProcessOfTheAppOutlivesIt)
{
    std::string why;
    auto x = XServer::start(1280, 1024, { { "screen", 0, 0, 1280, 1024 } }, why);
    ASSERT_TRUE(x) << why;
    lumora::testing::TempDir dir;
    dir.write("walk.script", "wait 1\nquit\n");
    Env env = x->session();
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    env["HOME"] = dir.path().string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    Ran app = run({ (std::filesystem::path(LUMORA_BINARY_DIR) / "lumora").string(), "--script",
                    (dir / "walk.script").string(), "--server", catalog->url() },
                  env, { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY" });
    ASSERT_EQ(app.status, 0) << app.output;
    std::vector<std::string> left;
    for (int i = 0; i < 10; ++i) {
        left = started_on(x->display());
        if (left.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(left, std::vector<std::string> {});
}

}
}
