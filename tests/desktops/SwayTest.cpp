// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// sway on its headless backend: what `lumora rotate` sets is read back from each output (grim).
#include "RealDesktops.h"
#include "platform/services/wallpaper/EachMonitorWallpaper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <regex>

#include "support/TempDir.h"

#include <optional>

namespace lumora::desktops {
namespace {

using namespace std::chrono_literals;

// An output as sway is told to lay it out, and the pixels it then shows.
struct Output {
    // The name is used in sway's commands, for the capture and to find the file written for this
    // output.
    std::string name;
    std::string setup; // the rest of "output NAME ..."
    // The size after rotation and before scaling: "mode 1280x800 ... transform 90" is expected as
    // 800 by 1280, while "mode 2560x1600 ... scale 2" stays 2560 by 1600.
    int width;         // pixels
    int height;
};

// One arrangement of outputs; the name labels the failures of its pass.
struct Layout {
    char const* name;
    std::vector<Output> outputs;
};

// Tests below pick layouts[0] (one 1280x800 output) and layouts[3] (the scale-2 output) by index,
// so a new entry belongs at the end. A second output is positioned where the first one's width
// ends.
std::vector<Layout> const layouts {
    { "one landscape", { { "HEADLESS-1", "mode 1280x800 position 0 0", 1280, 800 } } },
    { "landscape beside a rotated portrait",
      { { "HEADLESS-1", "mode 1280x800 position 0 0", 1280, 800 },
        { "HEADLESS-2", "mode 1280x800 position 1280 0 transform 90", 800, 1280 } } },
    { "two landscape of different resolutions",
      { { "HEADLESS-1", "mode 1920x1080 position 0 0", 1920, 1080 },
        { "HEADLESS-2", "mode 1280x800 position 1920 0", 1280, 800 } } },
    { "a scale-2 output", { { "HEADLESS-1", "mode 2560x1600 position 0 0 scale 2", 2560, 1600 } } },
};

// Upper limits for difference(), on its 0 to 255 scale. This one is for a picture that the desktop
// and filled() each scale on their own, which does not give identical pixels.
constexpr double scaled_alike = 6;
// For a file already at the output's pixel size, which needs no scaling and so has to come back
// nearly unchanged.
constexpr double shown_as_is = 1;

// swaybg draws after swaymsg has returned: the output is read until it shows the picture, or
// for at most 10 s, and the last reading is returned.
std::optional<gfx::Image> shown_once_drawn(Sway const& sway, std::string const& output, gfx::Image const& expected,
                                           double within)
{
    // Each reading replaces the one before, so a failed last capture returns none even if an
    // earlier one worked. A timeout returns a picture that may not match: callers have to compare
    // it again.
    std::optional<gfx::Image> shown;
    auto until = std::chrono::steady_clock::now() + 10s;
    do {
        shown = sway.capture(output);
        // A capture of the wrong size counts as 255 and keeps the loop waiting.
        if (shown && difference(*shown, expected) < within)
            break;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return shown;
}

// GoogleTest builds a new fixture for each test, so the catalog and the user's folders are not
// shared between tests. Within one test they are, across all its layouts.
class SwayDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test meets a null
        // catalog.
        if (auto missing = Sway::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
        std::string why;
        catalog = std::make_unique<Catalog>(why);
        ASSERT_FALSE(catalog->url().empty()) << why;
        user.favourites("[1,2,3]");
    }

    // Gives a new sway laid out as asked, or null when it does not start. A refused output command
    // is recorded as a failure but still returns the desktop. EXPECT is used because ASSERT needs
    // a function returning void.
    std::unique_ptr<Sway> start(Layout const& layout)
    {
        std::string why;
        auto sway = Sway::start(why);
        EXPECT_TRUE(sway) << why;
        if (!sway)
            return nullptr;
        for (auto const& output : layout.outputs) {
            // The headless backend starts with HEADLESS-1; create_output adds the next number, so
            // a layout has to list its outputs in that order.
            if (output.name != "HEADLESS-1") {
                EXPECT_EQ(sway->msg({ "create_output" }).status, 0);
            }
            Ran set = sway->msg({ "output " + output.name + " " + output.setup });
            EXPECT_EQ(set.status, 0) << set.output;
        }
        return sway;
    }

    // A pointer, since the catalog is started in SetUp, after the check for missing programs.
    std::unique_ptr<Catalog> catalog;
    LumoraUser user;
};

// For each layout, one picture is first set on all outputs, then one file per output. The first
// picture is kept to prove that the second round replaced it.
TEST_F(SwayDesktop, TheWallpaperAndEachMonitorShowOnEveryOutputPixelForPixel)
{
    for (auto const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        auto sway = start(layout);
        ASSERT_TRUE(sway);

        Ran home = user.rotate({ "--target", "home" }, catalog->url(), sway->session());
        ASSERT_EQ(home.status, 0) << home.output;
        EXPECT_TRUE(home.output.starts_with("Wallpaper set: home screen: 0000")) << home.output;
        auto picture = user.wallpaper("background");
        ASSERT_TRUE(picture);
        for (auto const& output : layout.outputs) {
            // Every output shows the same file cropped to its own shape: a 1600x1000 picture on an
            // 800x1280 output is scaled to 2048x1280 and loses 624 pixels on either side.
            auto expected = filled(*picture, output.width, output.height);
            auto shown = shown_once_drawn(*sway, output.name, expected, scaled_alike);
            ASSERT_TRUE(shown) << output.name;
            EXPECT_EQ(shown->width, output.width) << output.name;
            EXPECT_LT(difference(*shown, expected), scaled_alike) << output.name;
        }

        Ran each = user.rotate({ "--target", "each-monitor" }, catalog->url(), sway->session());
        ASSERT_EQ(each.status, 0) << each.output;
        EXPECT_TRUE(each.output.starts_with("Wallpaper set on each monitor")) << each.output;
        for (auto const& output : layout.outputs) {
            std::string kind = services::EachMonitorWallpaper::file_kind({ output.name });
            auto written = user.wallpaper(kind);
            ASSERT_TRUE(written) << kind;
            // The file has to match the output's pixels exactly, or the strict limit used for the
            // capture below could not hold.
            EXPECT_EQ(written->width, output.width) << output.name;
            EXPECT_EQ(written->height, output.height) << output.name;
            auto shown = shown_once_drawn(*sway, output.name, *written, shown_as_is);
            ASSERT_TRUE(shown);
            EXPECT_LT(difference(*shown, *written), shown_as_is) << output.name;
            // The output must be more than 24 away from the first round's picture, so a background
            // left over from that round cannot pass.
            EXPECT_GT(difference(*shown, filled(*picture, output.width, output.height)), 4 * scaled_alike);
        }
    }
}

// sway has no lock-screen wallpaper of its own: "both" sets the outputs and says what it left.
TEST_F(SwayDesktop, BothSetsTheOutputsAndTheLockScreenIsNotSupported)
{
    auto sway = start(layouts[0]);
    ASSERT_TRUE(sway);
    Ran both = user.rotate({ "--target", "both" }, catalog->url(), sway->session());
    ASSERT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(both.output.starts_with("Wallpaper set, but the lock screen was not changed")) << both.output;
    auto picture = user.wallpaper("both");
    ASSERT_TRUE(picture);
    auto expected = filled(*picture, 1280, 800);
    auto shown = shown_once_drawn(*sway, "HEADLESS-1", expected, scaled_alike);
    ASSERT_TRUE(shown);
    EXPECT_LT(difference(*shown, expected), scaled_alike);

    // With nothing but the lock screen asked for, nothing could be set and the command fails,
    // whereas "both" above still ends with 0.
    Ran lock = user.rotate({ "--target", "lock" }, catalog->url(), sway->session());
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(lock.output.starts_with("Could not set the lock screen")) << lock.output;
}

// The app's own window is a native Wayland window on sway, though an X server is there too (as
// XWayland would be, which SDL would pick first), and sway knows it by the desktop id, as the
// desktop entry names it.
TEST_F(SwayDesktop, TheAppsWindowIsNativeWithTheDesktopIdAsItsAppId)
{
    auto sway = start(layouts[0]);
    ASSERT_TRUE(sway);
    std::string why;
    // Declared before the app, so it is destroyed after it and the display stays there for as long
    // as the app runs.
    auto x = XServer::start(1280, 800, { { "screen", 0, 0, 1280, 800 } }, why);
    ASSERT_TRUE(x) << why;
    lumora::testing::TempDir dir;
    dir.write("walk.script", "wait 20\nquit\n");
    Env env = sway->session();
    env["HOME"] = dir.path().string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    env["DISPLAY"] = x->display();
    // SDL_VIDEODRIVER is removed so that a value from the test's own environment cannot make the
    // choice for SDL.
    auto app = start_program({ (std::filesystem::path(LUMORA_BINARY_DIR) / "lumora").string(), "--script",
                               (dir / "walk.script").string(), "--server", catalog->url() },
                             env, { "SDL_VIDEODRIVER" }, dir / "app.log", why);
    ASSERT_TRUE(app) << why;
    // Excluding braces between the two keys keeps both values within one node of the tree. A null
    // app_id, as sway gives X11 windows, does not match.
    std::regex window(R"re("app_id":\s*"([^"]*)"[^{}]*"shell":\s*"([^"]*)")re");
    std::smatch found;
    // Kept outside the loop because the matches in `found` point into this string.
    std::string tree;
    auto until = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < until) {
        tree = sway->msg({ "-r", "-t", "get_tree" }).output;
        // A window can be listed before its app_id is set, so an empty one is polled again. If it
        // stays empty, the comparison below fails.
        if (std::regex_search(tree, found, window) && !found[1].str().empty())
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(found.empty()) << tree << dir.read("app.log");
    EXPECT_EQ(found[1].str(), "example.lumora.Lumora");
    EXPECT_EQ(found[2].str(), "xdg_shell");
}

// On an output of scale 2 the app draws at the output's pixels: a frame it shows is twice the
// window's size in sway's layout.
TEST_F(SwayDesktop, OnAScale2OutputTheWindowDrawsAtItsPixelSize)
{
    auto sway = start(layouts[3]);
    ASSERT_TRUE(sway);
    lumora::testing::TempDir dir;
    // The second wait keeps the window open after the frame is written, so that the tree can still
    // be read.
    dir.write("walk.script", "wait 2\nscreenshot " + (dir / "frame.png").string() + "\nwait 5\nquit\n");
    Env env = sway->session();
    env["HOME"] = dir.path().string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    std::string why;
    auto app = start_program({ (std::filesystem::path(LUMORA_BINARY_DIR) / "lumora").string(), "--script",
                               (dir / "walk.script").string(), "--server", catalog->url() },
                             env, { "DISPLAY", "SDL_VIDEODRIVER" }, dir / "app.log", why);
    ASSERT_TRUE(app) << why;
    std::regex window(R"re("app_id":\s*"example\.lumora\.Lumora")re");
    std::regex rect(
        R"re("window_rect":\s*\{\s*"x":\s*-?\d+,\s*"y":\s*-?\d+,\s*"width":\s*(\d+),\s*"height":\s*(\d+))re");
    std::optional<gfx::Image> frame;
    std::string tree;
    auto until = std::chrono::steady_clock::now() + 15s;
    // No picture is returned until the file can be read, so this also waits for the app to start
    // and draw.
    while (std::chrono::steady_clock::now() < until && !(frame = read_picture(dir / "frame.png")))
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(frame) << dir.read("app.log");
    tree = sway->msg({ "-r", "-t", "get_tree" }).output;
    // The window's own node: its client area (window_rect, in layout units) comes before its
    // app_id in sway's tree.
    std::smatch at;
    ASSERT_TRUE(std::regex_search(tree, at, window)) << tree;
    std::string before = tree.substr(0, static_cast<std::size_t>(at.position(0)));
    std::optional<std::pair<int, int>> last;
    // Outputs and containers around the window come earlier with rectangles of their own;
    // overwriting `last` leaves the one nearest before the app_id.
    for (std::sregex_iterator it(before.begin(), before.end(), rect), end; it != end; ++it)
        last = std::pair(std::stoi((*it)[1]), std::stoi((*it)[2]));
    ASSERT_TRUE(last) << tree;
    // A window_rect of 1200 by 700 asks for a frame of 2400 by 1400.
    EXPECT_EQ(frame->width, 2 * last->first) << tree;
    EXPECT_EQ(frame->height, 2 * last->second) << tree;
}

}
}
