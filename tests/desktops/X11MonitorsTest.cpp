// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The monitors of a plain X11 session, asked of a real X server (RandR), and feh given the
// pictures in the order it fills the screens: the wallpaper service in this process, the X server
// and feh real.
#include "RealDesktops.h"

#include "platform/core/Log.h"
#include "support/ScopedEnv.h"
#include "platform/services/wallpaper/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lumora::desktops {
namespace {

using services::Monitor;

// The session is the process's own, as in the app: feh finds the display where RandR was asked.
struct Service {
    explicit Service(std::string const& display)
        : display_env("DISPLAY", display)
        , session { "", "", "x11", display, "" }
    {
    }

    testing::ScopedEnv display_env;
    testing::TempDir dir;
    services::DesktopSession session;
    gfx::RenderTargets targets;
    services::DesktopPortal portal { [] { return 0.0; } };
    services::ProcessLauncher launcher;
    services::NoticeBoard notices;
    services::DesktopWallpaper wallpaper { dir / "wallpapers",
                                           targets,
                                           portal,
                                           launcher,
                                           notices,
                                           [this] { return session; },
                                           [] { return services::PortalBackends({}); } };

    Result<std::vector<Monitor>, services::MonitorsError> monitors()
    {
        std::optional<Result<std::vector<Monitor>, services::MonitorsError>> answer;
        wallpaper.query_monitors(
            [&](Result<std::vector<Monitor>, services::MonitorsError> a) { answer = std::move(a); });
        settle();
        if (!answer)
            ADD_FAILURE() << "no answer";
        return answer ? std::move(*answer)
                      : Result<std::vector<Monitor>, services::MonitorsError>(services::MonitorsError::Kind::NotListed);
    }

    std::optional<services::WallpaperOutcome> set_each(std::vector<services::MonitorPicture> pictures)
    {
        std::optional<services::WallpaperOutcome> outcome;
        wallpaper.set_each_monitor(std::move(pictures), "", [&](services::WallpaperOutcome const& o) { outcome = o; });
        settle();
        return outcome;
    }

    void settle()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (launcher.running() > 0 && std::chrono::steady_clock::now() < until)
            launcher.poll(std::chrono::milliseconds(20));
    }
};

// A picture of one colour per monitor, so each screen shows whose it is.
std::vector<services::MonitorPicture> coloured(std::vector<Monitor> const& monitors)
{
    std::vector<services::MonitorPicture> pictures;
    std::uint8_t shade = 40;
    for (auto const& m : monitors) {
        pictures.push_back(
            { m, gfx::make_texture(gfx::Image::filled(m.width, m.height, shade, 255 - shade, 90), true) });
        shade = static_cast<std::uint8_t>(shade + 80);
    }
    return pictures;
}

class X11Monitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = XServer::missing())
            GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
    }
};

// Whatever order the pictures come in, feh gets them in the X server's order (the primary monitor
// first), which is the Xinerama order it fills the screens in.
TEST_F(X11Monitors, FehGetsThePicturesInTheOrderTheXServerListsTheMonitors)
{
    struct Case {
        char const* name;
        int width, height;
        std::vector<Area> monitors; // the first is the primary
    } const cases[] = {
        { "one landscape", 1920, 1080, { { "screen", 0, 0, 1920, 1080 } } },
        { "landscape and a portrait", 3640, 1920, { { "DP-1", 0, 0, 2560, 1440 }, { "HDMI-1", 2560, 0, 1080, 1920 } } },
        { "the primary on the right", 4480, 1440, { { "DP-2", 2560, 0, 1920, 1080 }, { "DP-1", 0, 0, 2560, 1440 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto x = XServer::start(c.width, c.height, c.monitors, why);
        ASSERT_TRUE(x) << why;
        Service service(x->display());
        auto monitors = service.monitors();
        ASSERT_TRUE(monitors) << describe(monitors.error());
        std::vector<Monitor> expected;
        for (auto const& a : c.monitors)
            expected.push_back({ a.name, a.x, a.y, a.width, a.height });
        EXPECT_EQ(*monitors, expected);

        auto pictures = coloured(*monitors);
        std::vector<services::MonitorPicture> reversed(pictures.rbegin(), pictures.rend());
        auto outcome = service.set_each(reversed);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, services::WallpaperEnd::Set) << services::notice_text(*outcome);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            auto shown = x->capture(c.monitors[i]);
            ASSERT_TRUE(shown);
            auto const* colour = shown->pixel(shown->width / 2, shown->height / 2);
            auto const& want = pictures[i].picture;
            ASSERT_TRUE(want);
            EXPECT_LT(
                difference(*shown, gfx::Image::filled(shown->width, shown->height, colour[0], colour[1], colour[2])), 1)
                << c.monitors[i].name;
            EXPECT_EQ(int(colour[0]), 40 + 80 * int(i)) << c.monitors[i].name;
        }
    }
}

// feh places files by position alone: pictures made for monitors that are no longer the ones
// connected are refused rather than put on the wrong screens; and a display that is gone says so.
TEST_F(X11Monitors, PicturesForMonitorsThatChangedAreRefused)
{
    std::string why;
    auto x = XServer::start(4480, 1440, { { "DP-1", 0, 0, 2560, 1440 }, { "DP-2", 2560, 0, 1920, 1080 } }, why);
    ASSERT_TRUE(x) << why;
    Service service(x->display());
    auto before = x->capture({ "all", 0, 0, 4480, 1440 });
    ASSERT_TRUE(before);
    auto outcome = service.set_each(coloured({ { "DP-1", 0, 0, 2560, 1440 }, { "HDMI-1", 2560, 0, 1920, 1080 } }));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, services::WallpaperEnd::Failed);
    EXPECT_EQ(services::notice_text(*outcome),
              "Could not set a picture on each monitor: the monitors changed since "
              "the pictures were made (DP-2 has none); try again");
    auto after = x->capture({ "all", 0, 0, 4480, 1440 });
    ASSERT_TRUE(after);
    EXPECT_LT(difference(*before, *after), 0.01);

    Service nowhere(":4242");
    auto monitors = nowhere.monitors();
    ASSERT_FALSE(monitors);
    EXPECT_EQ(monitors.error().kind, services::MonitorsError::Kind::NotListed);
    EXPECT_EQ(monitors.error().list.kind, services::MonitorListError::Kind::NoDisplay);
    EXPECT_EQ(describe(monitors.error()),
              "The X server did not list its monitors: the X display :4242 cannot be opened");
}

}
}
