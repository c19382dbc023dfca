// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// GNOME: gnome-shell --headless with virtual monitors, the real desktop portal and its GNOME
// backend; what `lumora rotate` sets is read back through gnome-shell's screenshot interface.
#include "RealDesktops.h"

#include "platform/gfx/ImageOps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace lumora::desktops {
namespace {

using namespace std::chrono_literals;

struct Layout {
    char const* name;
    std::vector<Area> virtual_monitors;        // as gnome-shell starts them, side by side
    std::vector<GnomeShell::Placement> placed; // then laid out so, when given
    std::vector<Area> monitors;                // what the screen then shows, in its pixels
    int scale = 1;                             // the stage's units per pixel, for its screenshots
};

std::vector<Layout> const layouts {
    { "one landscape", { { "Meta-0", 0, 0, 1280, 800 } }, {}, { { "Meta-0", 0, 0, 1280, 800 } } },
    { "landscape beside a rotated portrait",
      { { "Meta-0", 0, 0, 1280, 800 }, { "Meta-1", 1280, 0, 1280, 800 } },
      { { "Meta-0", "1280x800@60.000", 0, 0, 1, 0 }, { "Meta-1", "1280x800@60.000", 1280, 0, 1, 1 } },
      { { "Meta-0", 0, 0, 1280, 800 }, { "Meta-1", 1280, 0, 800, 1280 } } },
    { "two landscape of different resolutions",
      { { "Meta-0", 0, 0, 1920, 1080 }, { "Meta-1", 1920, 0, 1280, 800 } },
      {},
      { { "Meta-0", 0, 0, 1920, 1080 }, { "Meta-1", 1920, 0, 1280, 800 } } },
    // Mutter lays out in physical pixels here: the scale-2 monitor is still 2560x1600 of them.
    { "a scale-2 monitor",
      { { "Meta-0", 0, 0, 2560, 1600 } },
      { { "Meta-0", "2560x1600@60.000", 0, 0, 2, 0 } },
      { { "Meta-0", 0, 0, 2560, 1600 } },
      2 },
};

// GNOME scales with its own filter: a little more apart from ours than feh or swaybg.
constexpr double scaled_alike = 10;
constexpr double shown_as_is = 2;

// The top bar, and under it the shell's notice to a session run as root, cover the top of the
// primary monitor: the pictures are compared below them.
constexpr int below_the_bar = 128;

// `scale` pixels to the shell's unit: the bar is as many times higher.
double apart(gfx::Image const& shown, gfx::Image const& expected, int scale = 1)
{
    int below = below_the_bar * scale;
    return difference(gfx::crop(shown, 0, below, shown.width, shown.height - below),
                      gfx::crop(expected, 0, below, expected.width, expected.height - below));
}

// gnome-shell loads a new background after the settings changed, and says nowhere when it has:
// the screen is read until it shows the picture or the shell no longer answers (the last reading
// is returned). A loaded machine took more than 30 s here; two minutes bound a shell that never draws.
std::optional<gfx::Image> shown_once_drawn(GnomeShell const& gnome, Area const& area, gfx::Image const& expected,
                                           double within, int scale = 1)
{
    std::optional<gfx::Image> shown;
    auto until = std::chrono::steady_clock::now() + 120s;
    while ((shown = gnome.capture(area, scale)) && apart(*shown, expected, scale) >= within
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    return shown;
}

class Gnome : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = GnomeShell::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
        std::string why;
        catalog = std::make_unique<Catalog>(why);
        ASSERT_FALSE(catalog->url().empty()) << why;
        user.favourites("[1,2,3]");
    }

    std::unique_ptr<Catalog> catalog;
    LumoraUser user;
};

TEST_F(Gnome, TheWallpaperThroughThePortalAndEachMonitorSpannedShowOnEveryMonitor)
{
    for (auto const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::string why;
        auto gnome = GnomeShell::start(layout.virtual_monitors, why);
        ASSERT_TRUE(gnome) << why;
        ASSERT_TRUE(gnome->store_wallpaper_answer(true));
        if (!layout.placed.empty()) {
            ASSERT_TRUE(gnome->apply(layout.placed, why)) << why;
        }

        Ran home = user.rotate({ "--target", "home" }, catalog->url(), gnome->session());
        ASSERT_EQ(home.status, 0) << home.output;
        EXPECT_TRUE(home.output.starts_with("Wallpaper set: home screen: 0000")) << home.output;
        EXPECT_NE(home.output.find("wallpaper background: portal: ok"), std::string::npos) << home.output;
        auto picture = user.wallpaper("background");
        ASSERT_TRUE(picture);
        for (auto const& monitor : layout.monitors) {
            auto expected = filled(*picture, monitor.width, monitor.height);
            auto shown = shown_once_drawn(*gnome, monitor, expected, scaled_alike, layout.scale);
            ASSERT_TRUE(shown) << monitor.name;
            EXPECT_LT(apart(*shown, expected, layout.scale), scaled_alike) << monitor.name;
        }

        Ran each = user.rotate({ "--target", "each-monitor" }, catalog->url(), gnome->session());
        ASSERT_EQ(each.status, 0) << each.output;
        EXPECT_TRUE(each.output.starts_with("Wallpaper set on each monitor")) << each.output;
        auto spanned = user.wallpaper("each-monitor-spanned");
        ASSERT_TRUE(spanned);
        for (auto const& monitor : layout.monitors) {
            auto expected = gfx::crop(*spanned, monitor.x, monitor.y, monitor.width, monitor.height);
            auto shown = shown_once_drawn(*gnome, monitor, expected, shown_as_is, layout.scale);
            ASSERT_TRUE(shown) << monitor.name;
            EXPECT_LT(apart(*shown, expected, layout.scale), shown_as_is) << monitor.name;
            EXPECT_GT(apart(*shown, filled(*picture, monitor.width, monitor.height), layout.scale), 4 * scaled_alike);
        }
    }
}

// GNOME's lock screen shows the desktop background: "both" is one set there. The lock screen alone
// is not given to its portal, which would set the background whatever it is asked to set: the user
// is told GNOME has no such setting. A "no" the user once gave the portal is told as such, with
// where to change it. Neither changes the screen.
TEST_F(Gnome, BothScreensComeFromTheBackgroundTheLockScreenAloneIsNotSetAndAStoredNoIsTold)
{
    Area const monitor { "Meta-0", 0, 0, 1280, 800 };
    std::string why;
    auto gnome = GnomeShell::start({ monitor }, why);
    ASSERT_TRUE(gnome) << why;
    ASSERT_TRUE(gnome->store_wallpaper_answer(true));
    Ran both = user.rotate({ "--target", "both" }, catalog->url(), gnome->session());
    ASSERT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(both.output.starts_with("Wallpaper set: home and lock screens: 0000")) << both.output;
    auto picture = user.wallpaper("both");
    ASSERT_TRUE(picture);
    auto expected = filled(*picture, 1280, 800);
    auto before = shown_once_drawn(*gnome, monitor, expected, scaled_alike);
    ASSERT_TRUE(before);
    EXPECT_LT(apart(*before, expected), scaled_alike);
    auto portal_copy = [&] {
        std::ifstream in(gnome->config_home() / "background", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string const set_before = portal_copy();
    ASSERT_FALSE(set_before.empty()) << "the portal's GNOME backend keeps no copy in " << gnome->config_home();

    user.favourites("[2]");
    Ran lock = user.rotate({ "--target", "lock" }, catalog->url(), gnome->session());
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(lock.output.starts_with(
        "Could not set the lock screen: this desktop has no lock-screen wallpaper setting. The picture is saved at "))
        << lock.output;
    EXPECT_NE(lock.output.find("wallpaper lockscreen: portal: not used"), std::string::npos) << lock.output;
    EXPECT_EQ(portal_copy(), set_before) << "the portal was given the lock screen and set the background";

    ASSERT_TRUE(gnome->store_wallpaper_answer(false));
    Ran refused = user.rotate({ "--target", "home" }, catalog->url(), gnome->session());
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(refused.output.starts_with("Could not set the wallpaper: setting backgrounds was denied before"))
        << refused.output;
    EXPECT_NE(refused.output.find("flatpak permission-remove wallpaper wallpaper"), std::string::npos);
    auto after = gnome->capture(monitor);
    ASSERT_TRUE(after);
    EXPECT_LT(apart(*after, *before), 1);
}

}
}
