// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The window on screens of several sizes: its first place and its place after the layout switch
// lie inside what the display leaves usable, with the layout's shape where there is room for it.
#include "ChildProcess.h"
#include "support/ScopedEnv.h"

#include "host/DesktopHost.h"
#include "host/WindowPlacement.h"
#include "platform/engine/Engine.h"

#include "XWindowView.h"

#include <gtest/gtest.h>

#include <cmath>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
using engine::Orientation;

bool inside(SDL_Rect const& inner, SDL_Rect const& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
        && inner.y + inner.h <= outer.y + outer.h;
}

std::string text(SDL_Rect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

SDL_Rect window_rect(SDL_Window* window)
{
    SDL_Rect r {};
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    return r;
}

double shape(SDL_Rect const& r) { return static_cast<double>(r.w) / r.h; }

std::filesystem::path fs_icon()
{
    return std::filesystem::path(LUMORA_SOURCE_DIR) / "assets" / "Icons" / "lumora-128.png";
}

}

TEST(WindowPlacementTest, ScalesDownKeepingTheShapeNeverBelowTheMinimumAndCentres)
{
    struct Case {
        SDL_Point wanted, minimum;
        SDL_Rect usable;
        WindowPlacement::Frame frame;
        SDL_Rect expected;
    };
    Case const cases[] = {
        // Room enough: the size as it is, centred.
        { { 540, 960 }, { 400, 560 }, { 0, 0, 1920, 1080 }, {}, { 690, 60, 540, 960 } },
        // Too tall: scaled down, shape kept; a panel at the top moves the area down.
        { { 540, 960 }, { 400, 560 }, { 0, 32, 1366, 736 }, {}, { 476, 32, 414, 736 } },
        // The frame's title bar and borders are room the inside cannot have.
        { { 1280, 800 }, { 720, 480 }, { 0, 0, 1366, 768 }, { 30, 2, 2, 2 }, { 94, 30, 1178, 736 } },
        // Scaled below the minimum width: the minimum wins, still inside.
        { { 540, 960 }, { 400, 560 }, { 0, 0, 1024, 600 }, {}, { 312, 0, 400, 600 } },
        // A minimum larger than the area is cut to the area.
        { { 1280, 800 }, { 720, 480 }, { 100, 0, 640, 400 }, {}, { 100, 0, 640, 400 } },
    };
    for (auto const& c : cases) {
        SDL_Rect got = WindowPlacement::fit(c.wanted, c.minimum, c.usable, c.frame).rect;
        EXPECT_EQ(text(got), text(c.expected))
            << "wanted " << c.wanted.x << "x" << c.wanted.y << " in " << text(c.usable);
    }
}

class WindowFitTest : public ::testing::TestWithParam<SDL_Point> { };

// A real X window on an Xvfb screen of that size: placed on the first show, placed again when the
// layout turns to landscape and back.
TEST_P(WindowFitTest, WindowLiesInsideTheUsableAreaBeforeAndAfterTheLayoutSwitch)
{
    SDL_Point screen = GetParam();
    ChildProcess::Options xvfb_options;
    char const* program = std::getenv("LUMORA_XVFB");
    xvfb_options.argv = { program && *program ? program : "/usr/bin/Xvfb",
                          "-displayfd",
                          "3",
                          "-screen",
                          "0",
                          std::to_string(screen.x) + "x" + std::to_string(screen.y) + "x24",
                          "-nolisten",
                          "tcp" };
    xvfb_options.pipe_on_fd3 = true;
    std::string why;
    auto xvfb = ChildProcess::start(xvfb_options, why);
    if (!xvfb)
        GTEST_SKIP() << "no Xvfb: " << why;
    auto number = xvfb->read_extra_line(15s);
    if (!number)
        GTEST_SKIP() << "Xvfb named no display";

    lumora::testing::ScopedEnv display("DISPLAY", ":" + *number);
    lumora::testing::ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
    lumora::testing::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    engine::Engine engine;
    DesktopHost host(engine);
    HostOptions options;
    options.vsync = false;
    options.icon = fs_icon();
    {
        // Opening the window loads the desktop's GL driver to see whether it draws in software; the
        // driver keeps an allocation of its own after it is unloaded, which is not this code's leak.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driver_allocations;
#endif
        ASSERT_TRUE(host.open(options).ok());
    }

    SDL_Rect usable {};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    SDL_Event e;
    auto check = [&](char const* when, double layout_shape, SDL_Point minimum) {
        while (SDL_PollEvent(&e))
            host.handle_event(e);
        SDL_Rect placed = window_rect(host.window());
        // The size hint the window manager gets: the layout's minimum, never more than there is room for.
        SDL_Point hint {};
        SDL_GetWindowMinimumSize(host.window(), &hint.x, &hint.y);
        EXPECT_EQ(hint.x, std::min(minimum.x, placed.w)) << when;
        EXPECT_EQ(hint.y, std::min(minimum.y, placed.h)) << when;
        EXPECT_TRUE(inside(placed, usable)) << when << ": window " << text(placed) << ", usable " << text(usable);
        // Centred, to a pixel.
        EXPECT_LE(std::abs((placed.x - usable.x) - (usable.x + usable.w - placed.x - placed.w)), 1)
            << when << ": " << text(placed);
        // The layout's shape, unless the minimum width had to win.
        if (placed.w > DesktopHost::portrait_minimum.x) {
            EXPECT_NEAR(shape(placed), layout_shape, 0.01) << when << ": " << text(placed);
        }
        // What the layout is drawn at is the window's size.
        EXPECT_EQ(engine.screen_size().x, placed.w) << when;
        EXPECT_EQ(engine.screen_size().y, placed.h) << when;
    };
    check("first show", 540.0 / 960, DesktopHost::portrait_minimum);
    // The window manager is told the class the desktop entry names, the minimum and the icon.
    XWindowView told = XWindowView::of(host.window());
    EXPECT_EQ(told.res_class, LUMORA_APP_ID);
    EXPECT_EQ(told.res_name, LUMORA_APP_ID);
    EXPECT_EQ(told.min_w, DesktopHost::portrait_minimum.x);
    EXPECT_EQ(told.min_h, std::min(DesktopHost::portrait_minimum.y, usable.h));
    EXPECT_EQ(told.icon_width, 128);
    engine.set_orientation(Orientation::LandscapeLeft);
    check("after the switch to landscape", 1280.0 / 800, DesktopHost::landscape_minimum);
    engine.set_orientation(Orientation::Portrait);
    check("after the switch back", 540.0 / 960, DesktopHost::portrait_minimum);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowFitTest,
                         ::testing::Values(SDL_Point { 1366, 768 }, SDL_Point { 1920, 1080 }, SDL_Point { 1024, 600 }),
                         [](auto const& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}
