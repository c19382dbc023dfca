// sway on its headless backend: what `lumora rotate` sets is read back from each output (grim).
#include "RealDesktops.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lumora::desktops {
namespace {

using namespace std::chrono_literals;

// An output as sway is told to lay it out, and the pixels it then shows.
struct Output {
    std::string name;
    std::string setup; // the rest of "output NAME ..."
    int width;         // pixels
    int height;
};

struct Layout {
    char const* name;
    std::vector<Output> outputs;
};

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

constexpr double scaled_alike = 6;
constexpr double shown_as_is = 1;

// swaybg draws after swaymsg has returned: the output is read until it shows the picture, or
// for at most 10 s, and the last reading is returned.
std::optional<gfx::Image> shown_once_drawn(Sway const& sway, std::string const& output, gfx::Image const& expected,
                                           double within)
{
    std::optional<gfx::Image> shown;
    auto until = std::chrono::steady_clock::now() + 10s;
    do {
        shown = sway.capture(output);
        if (shown && difference(*shown, expected) < within)
            break;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return shown;
}

class SwayDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = Sway::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
        std::string why;
        catalog = std::make_unique<Catalog>(why);
        ASSERT_FALSE(catalog->url().empty()) << why;
        user.favourites("[1,2,3]");
    }

    std::unique_ptr<Sway> start(Layout const& layout)
    {
        std::string why;
        auto sway = Sway::start(why);
        EXPECT_TRUE(sway) << why;
        if (!sway)
            return nullptr;
        for (auto const& output : layout.outputs) {
            if (output.name != "HEADLESS-1") {
                EXPECT_EQ(sway->msg({ "create_output" }).status, 0);
            }
            Ran set = sway->msg({ "output " + output.name + " " + output.setup });
            EXPECT_EQ(set.status, 0) << set.output;
        }
        return sway;
    }

    std::unique_ptr<Catalog> catalog;
    LumoraUser user;
};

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
            std::string kind = "each-monitor-" + output.name;
            std::replace(kind.begin() + 13, kind.end(), '-', '_');
            auto written = user.wallpaper(kind);
            ASSERT_TRUE(written) << kind;
            EXPECT_EQ(written->width, output.width) << output.name;
            EXPECT_EQ(written->height, output.height) << output.name;
            auto shown = shown_once_drawn(*sway, output.name, *written, shown_as_is);
            ASSERT_TRUE(shown);
            EXPECT_LT(difference(*shown, *written), shown_as_is) << output.name;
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

    Ran lock = user.rotate({ "--target", "lock" }, catalog->url(), sway->session());
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(lock.output.starts_with("Could not set the lock screen")) << lock.output;
}

}
}
