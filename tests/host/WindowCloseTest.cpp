// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The window's close button ends the app with status 0 while its sounds play (SDL's dummy audio
// driver), in a real window under Xvfb.
#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

}

TEST(WindowCloseTest, TheCloseButtonEndsTheAppWell)
{
#ifndef LUMORA_TEST_X11
    GTEST_SKIP() << "the tests were built without the X library, which sends the close message";
#endif
    lumora::testing::TempDir dir;
    std::string display, why_not;
    auto xvfb = start_xvfb(display, why_not, dir / "xvfb.log");
    if (!xvfb)
        GTEST_SKIP() << "no X server could start: " << why_not;

    // The walk writes the tree once the window is up, then waits far longer than the test does:
    // only the close button ends it.
    fs::path tree = dir / "up.txt";
    auto script = dir.write("walk.script", "wait 0.5\ndump " + tree.string() + "\nwait 600\n");
    ChildProcess::Options options;
    options.argv = { (fs::path(LUMORA_BINARY_DIR) / "lumora").string(),
                     "--server",
                     "http://127.0.0.1:1/",
                     "--probe",
                     "http://127.0.0.1:1/probe",
                     "--data-dir",
                     (dir / "data").string(),
                     "--cache-dir",
                     (dir / "cache").string(),
                     "--script",
                     script.string() };
    char const* asan = std::getenv("ASAN_OPTIONS");
    // The X11 and GL libraries SDL loads for a window keep allocations past exit (see RealWindowTest).
    options.env = { { "DISPLAY", display },
                    { "SDL_AUDIODRIVER", "dummy" },
                    { "XDG_CONFIG_HOME", (dir / "config").string() },
                    { "ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0" } };
    options.unset_env = { "WAYLAND_DISPLAY" };
    options.output_file = dir / "app.log";
    std::string error;
    auto app = ChildProcess::start(options, error);
    ASSERT_TRUE(app) << error;
    while (!fs::exists(tree)) {
        auto ended = app->wait(50ms);
        ASSERT_FALSE(ended) << "the app ended before its window was up, status " << *ended << ": "
                            << dir.read("app.log");
    }
    ASSERT_TRUE(close_window_of(display, app->pid(), error)) << error;
    auto status = app->wait(60s);
    ASSERT_TRUE(status) << "the close button did not end the app: " << dir.read("app.log");
    EXPECT_EQ(*status, 0) << dir.read("app.log");
    EXPECT_EQ(dir.read("app.log").find("Audio: no audio device"), std::string::npos) << "the sound was not on";
}

}
