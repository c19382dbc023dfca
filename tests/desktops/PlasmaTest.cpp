// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// KDE Plasma: kwin_wayland --virtual with plasmashell. KWin's screenshots never answer here, so
// what each screen's desktop holds is read back through Plasma's own scripting and compared with
// the files `lumora rotate` wrote.
#include "RealDesktops.h"
#include "platform/services/wallpaper/EachMonitorWallpaper.h"

#include <gtest/gtest.h>

namespace lumora::desktops {
namespace {

class Kde : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = Plasma::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
        std::string why;
        catalog = std::make_unique<Catalog>(why);
        ASSERT_FALSE(catalog->url().empty()) << why;
        user.favourites("[1,2,3]");
    }

    std::filesystem::path newest(std::string const& kind) const
    {
        std::filesystem::path found;
        for (auto const& name : user.wallpaper_files()) {
            if (name == kind + ".png" || name.starts_with(kind + "-"))
                found = user.data() / "wallpapers" / name;
        }
        return found;
    }

    std::unique_ptr<Catalog> catalog;
    LumoraUser user;
};

// KWin's virtual outputs are all of one size: one landscape, two side by side, and one of scale 2.
// Each picture has the size of its screen as Plasma's scripts see it: logical pixels, which is all
// they tell.
TEST_F(Kde, TheWallpaperAndEachMonitorAreWhatPlasmaHoldsForEveryScreen)
{
    struct Layout {
        char const* name;
        int outputs;
        int width, height, scale;
    } const layouts[] = {
        { "one landscape", 1, 1280, 800, 1 },
        { "two landscape", 2, 1280, 800, 1 },
        { "a scale-2 output", 1, 1280, 800, 2 },
    };
    for (auto const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        int outputs = layout.outputs;
        std::string why;
        auto plasma = Plasma::start(outputs, why, layout.width, layout.height, layout.scale);
        ASSERT_TRUE(plasma) << why;

        Ran home = user.rotate({ "--target", "home" }, catalog->url(), plasma->session());
        ASSERT_EQ(home.status, 0) << home.output;
        EXPECT_TRUE(home.output.starts_with("Wallpaper set: home screen: 0000")) << home.output;
        auto held = plasma->images();
        ASSERT_EQ(held.size(), std::size_t(outputs)) << home.output << plasma->last_error();
        for (auto const& [screen, image] : held)
            EXPECT_EQ(image, newest("background")) << "screen " << screen;

        Ran each = user.rotate({ "--target", "each-monitor" }, catalog->url(), plasma->session());
        ASSERT_EQ(each.status, 0) << each.output;
        EXPECT_TRUE(each.output.starts_with("Wallpaper set on each monitor")) << each.output;
        held = plasma->images();
        ASSERT_EQ(held.size(), std::size_t(outputs));
        for (auto const& [screen, image] : held) {
            auto file = newest(services::EachMonitorWallpaper::file_kind({ std::to_string(screen) }));
            EXPECT_EQ(image, file) << "screen " << screen;
            auto written = read_picture(file);
            ASSERT_TRUE(written) << file;
            auto size = plasma->evaluate("var g = screenGeometry(" + std::to_string(screen)
                                         + "); print(g.width + 'x' + g.height);");
            EXPECT_EQ(std::to_string(written->width) + "x" + std::to_string(written->height), size.value_or("?"));
        }
    }
}

// Plasma's lock screen has a wallpaper of its own that Lumora's programs do not reach: "both" sets
// the desktops and says what it left, the lock screen alone is refused.
TEST_F(Kde, BothSetsTheDesktopsAndTheLockScreenIsNotSupported)
{
    std::string why;
    auto plasma = Plasma::start(1, why);
    ASSERT_TRUE(plasma) << why;
    Ran both = user.rotate({ "--target", "both" }, catalog->url(), plasma->session());
    ASSERT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(both.output.starts_with("Wallpaper set, but the lock screen was not changed")) << both.output;
    EXPECT_EQ(plasma->images()[0], newest("both"));

    Ran lock = user.rotate({ "--target", "lock" }, catalog->url(), plasma->session());
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(lock.output.starts_with("Could not set the lock screen")) << lock.output;
    EXPECT_EQ(plasma->images()[0], newest("both"));
}

}
}
