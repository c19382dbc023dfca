// Plain X11 (Xvfb, RandR monitors made with xrandr --setmonitor, feh): what `lumora rotate` sets is
// read back from the root window, monitor by monitor.
#include "RealDesktops.h"

#include <gtest/gtest.h>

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
            auto written = user.wallpaper("each-monitor-" + monitor.name);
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
    if (auto missing = missing_program({ "dbus-daemon", "/usr/libexec/xdg-desktop-portal" });
        missing && *missing == "dbus-daemon")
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

}
}
