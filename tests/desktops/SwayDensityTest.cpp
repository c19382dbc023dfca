// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The window on a sway output of scale 2: drawn at the output's pixels, twice its layout, with each
// thumbnail fetched at its tile's pixels from the real server.
#include "RealDesktops.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

namespace lumora::desktops {
namespace {

namespace fs = std::filesystem;

// Set by the build: the folder the lumora program under test is started from.
fs::path const binaries = LUMORA_BINARY_DIR;

}

// The app writes a screenshot and a text dump of its node tree, and the sizes in the two are
// compared: the dump gives layout units, the screenshot and the textures give pixels.
TEST(SwayDensity, AScale2OutputGetsAWindowAtItsPixelsAndThumbnailsAtTheirs)
{
    if (auto missing = Sway::missing())
        GTEST_SKIP() << missing.value() << " is not installed (scripts/deps.sh installs the desktops for ./check)";
    std::string why;
    Catalog catalog(why);
    ASSERT_FALSE(catalog.url().empty()) << why;
    auto sway = Sway::start(why);
    ASSERT_TRUE(sway) << why;
    // The mode is in pixels and the scale divides it, so 2160x3840 at scale 2 leaves 1080x1920
    // layout units.
    Ran set = sway->msg({ "output HEADLESS-1 mode 2160x3840 position 0 0 scale 2" });
    ASSERT_EQ(set.status, 0) << set.output;
    // The app starts once sway has the output as asked.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Running out of time does not fail here; an output left at another scale shows up in the size
    // checks below.
    while (sway->msg({ "-t", "get_outputs" }).output.find("\"scale\": 2.0") == std::string::npos
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    testing::TempDir dir;
    fs::path shot = dir / "home.png", tree = dir / "home.txt";
    auto script = dir.write("walk.script", "wait 5\nscreenshot " + shot.string() + "\ndump " + tree.string() + "\n");
    Env env = sway->session();
    env["HOME"] = dir.path().string();
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    env["SDL_AUDIODRIVER"] = "dummy";
    // DISPLAY is taken out of the environment so that the app cannot open its window on an X
    // server of the machine running the tests.
    Ran app = run({ (binaries / "lumora").string(), "--server", catalog.url(), "--probe", catalog.url() + "probe",
                    "--script", script.string() },
                  env, { "DISPLAY" }, std::chrono::seconds(90));
    ASSERT_EQ(app.status, 0) << "lumora ended with " << app.status << ":\n" << app.output;

    auto image = read_picture(shot);
    ASSERT_TRUE(image) << shot;
    std::ifstream in(tree);
    std::string line;
    // Lines of hidden or inactive nodes do not match and are passed over. The texture part is
    // optional, so groups 6 and 7 may be unmatched.
    std::regex const node(
        R"(^ *(\S+) shown=1 active=1 rect=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+) has=\S*(?: texture=(\d+),(\d+))?.*$)");
    double canvas_w = 0, canvas_h = 0;
    int cells = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, node))
            continue;
        double w = std::stod(m[4]), h = std::stod(m[5]);
        if (m[1] == "Canvas")
            canvas_w = w, canvas_h = h;
        // A tile is known by a name made of digits alone.
        bool cell = std::all_of(m[1].first, m[1].second, [](char c) { return std::isdigit(c); });
        if (cell && m[6].matched) {
            ++cells;
            // A tile 150 units wide needs a texture of 299 to 301 pixels; the margin takes up
            // rounding.
            EXPECT_NEAR(std::stod(m[6]), 2 * w, 1.5) << line;
            EXPECT_NEAR(std::stod(m[7]), 2 * h, 1.5) << line;
        }
    }
    ASSERT_GT(canvas_w, 0);
    EXPECT_NEAR(image->width, 2 * canvas_w, 2) << "the window is drawn at the output's pixels";
    EXPECT_NEAR(image->height, 2 * canvas_h, 2);
    // Without this a dump with no textured tile would pass, as the loop would have compared
    // nothing.
    EXPECT_GT(cells, 0);
}

}
