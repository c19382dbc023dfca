// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The whole program as a person sees it: a seeded collection served by lumora-server, the app in an
// X window under Xvfb (or, where no X server can start, drawn by the software renderer), its first
// screen of thumbnails, and the viewer after a tap on a cell. What is checked is the picture on
// screen: the title line drawn, every cell of the first screen showing its own thumbnail, the
// viewer showing the tapped picture.
#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "support/ServerProcess.h"
#include "support/PictureFile.h"
#include "support/TempDir.h"
#include "support/TreeDump.h"

#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path const binaries = LUMORA_BINARY_DIR;

struct Mean {
    double r = 0, g = 0, b = 0;
    double distance(Mean const& o) const
    {
        return std::max({ std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b) });
    }
};

std::string describe(Mean const& m)
{
    std::ostringstream s;
    s.precision(0);
    s << std::fixed << "(" << m.r << "," << m.g << "," << m.b << ")";
    return s.str();
}

// Mean colour of a rectangle of a picture, its edges given as fractions of [x0, x1) x [y0, y1).
Mean mean_of(gfx::Image const& image, double x0, double y0, double x1, double y1)
{
    int ix0 = std::clamp(static_cast<int>(x0), 0, image.width - 1),
        ix1 = std::clamp(static_cast<int>(x1), ix0 + 1, image.width);
    int iy0 = std::clamp(static_cast<int>(y0), 0, image.height - 1),
        iy1 = std::clamp(static_cast<int>(y1), iy0 + 1, image.height);
    Mean m;
    double n = 0;
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            auto const* p = image.pixel(x, y);
            m.r += p[0], m.g += p[1], m.b += p[2];
            ++n;
        }
    }
    m.r /= n, m.g /= n, m.b /= n;
    return m;
}

using Node = lumora::testing::DumpNode;
using lumora::testing::find_active;
using lumora::testing::read_dump;
using lumora::testing::read_picture;

// The active grid cells below HomeResimKonum that carry a picture identifier.
std::vector<Node> home_cells(std::vector<Node> const& nodes)
{
    std::vector<Node> cells;
    int grid_depth = -1;
    for (auto const& n : nodes) {
        if (grid_depth >= 0 && n.depth <= grid_depth)
            grid_depth = -1;
        if (n.name == "HomeResimKonum" && n.active) {
            grid_depth = n.depth;
            continue;
        }
        int id = 0;
        auto [end, ec] = std::from_chars(n.name.data(), n.name.data() + n.name.size(), id);
        if (grid_depth >= 0 && n.depth == grid_depth + 1 && n.active && ec == std::errc {}
            && end == n.name.data() + n.name.size())
            cells.push_back(n);
    }
    return cells;
}

// The part of a picture that a cell shows: cropped around its centre to the cell's shape.
std::array<double, 4> cover_crop(gfx::Image const& picture, double cell_w, double cell_h)
{
    double tw = picture.width, th = picture.height, wanted = cell_w / cell_h;
    if (tw / th > wanted) {
        double w = th * wanted;
        return { (tw - w) / 2, 0, w, th };
    }
    double h = tw / wanted;
    return { 0, (th - h) / 2, tw, h };
}

// The inner part (a margin of `margin` of each side cut off) of a rectangle, mean colour.
Mean inner_mean(gfx::Image const& image, double x, double y, double w, double h, double margin)
{
    return mean_of(image, x + w * margin, y + h * margin, x + w * (1 - margin), y + h * (1 - margin));
}

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* program : { "lumora", "lumora-server" })
            ASSERT_TRUE(fs::exists(binaries / program))
                << (binaries / program) << " is not built (the server needs LUMORA_SERVER=ON)";
    }

    int run_to_end(std::vector<std::string> argv, std::map<std::string, std::string> env, fs::path const& log,
                   std::chrono::seconds limit, std::vector<std::string> unset = {})
    {
        ChildProcess::Options options;
        options.argv = std::move(argv);
        options.env = std::move(env);
        options.unset_env = std::move(unset);
        options.output_file = log;
        std::string error;
        auto child = ChildProcess::start(options, error);
        if (!child) {
            ADD_FAILURE() << error;
            return -1;
        }
        auto status = child->wait(limit);
        if (!status) {
            ADD_FAILURE() << options.argv[0] << " did not end within " << limit.count()
                          << " s; its output: " << dir.read(log.filename().string());
            return -1;
        }
        return *status;
    }

    lumora::testing::TempDir dir;
};

}

TEST_F(RealWindowTest, FirstScreenShowsTheSeededThumbnailsAndATapOpensThePicture)
{
    fs::path root = dir / "root", db = dir / "lumora.sqlite";
    ASSERT_EQ(lumora::testing::ServerProcess::seed(root, db, 120, dir / "seed.log", false), 0) << dir.read("seed.log");

    lumora::testing::ServerProcess::Options serve;
    serve.root = root;
    serve.db = db;
    serve.access_log = dir / "server.log";
    std::string error;
    auto server = lumora::testing::ServerProcess::serve(serve, error);
    ASSERT_TRUE(server) << error;
    std::string url = server->url();

    std::string display, why_not;
    auto xvfb = start_xvfb(display, why_not, dir / "xvfb.log");
    bool windowed = xvfb.has_value();
    if (!windowed)
        std::cout << "[ note ] no X server could start (" << why_not
                  << "); the app is checked through the software renderer\n";
    RecordProperty("renderer", windowed ? "window under Xvfb " + display : "software (headless)");

    // The walk: the home grid once its thumbnails are in, then a tap on the first cell.
    std::string script = "wait 6\n"
                         "dump "
        + (dir / "home.txt").string()
        + "\n"
          "screenshot "
        + (dir / "home.png").string()
        + "\n"
          "tap 120\n"
          "wait 3\n"
          "dump "
        + (dir / "viewer.txt").string()
        + "\n"
          "screenshot "
        + (dir / "viewer.png").string() + "\n";
    auto script_file = dir.write("walk.script", script);
    std::vector<std::string> app = { (binaries / "lumora").string(),
                                     "--server",
                                     url,
                                     "--probe",
                                     url + "probe",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--cache-dir",
                                     (dir / "cache").string(),
                                     "--script",
                                     script_file.string() };
    std::map<std::string, std::string> env { { "XDG_CONFIG_HOME", (dir / "config").string() },
                                             { "XDG_DATA_HOME", (dir / "xdg-data").string() },
                                             { "XDG_CACHE_HOME", (dir / "xdg-cache").string() },
                                             { "SDL_AUDIODRIVER", "dummy" } };
    std::vector<std::string> unset { "WAYLAND_DISPLAY" };
    if (windowed) {
        env["DISPLAY"] = display;
        // In a sanitizer build: the X11, GL and D-Bus libraries SDL loads for a window keep
        // allocations past exit and are unloaded before the leak check can name them. Leaks of
        // our own code are checked by the headless runs, which load none of them.
        char const* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    } else {
        app.push_back("--headless");
        unset.push_back("DISPLAY");
    }
    ASSERT_EQ(run_to_end(app, env, dir / "app.log", 120s, unset), 0) << dir.read("app.log");

    auto home = read_dump(dir / "home.txt");
    auto home_shot = read_picture(dir / "home.png");
    ASSERT_TRUE(home_shot) << "no home screenshot";
    Node const* canvas = find_active(home, "Canvas");
    ASSERT_TRUE(canvas);
    double px = home_shot->width / canvas->w; // window units to screenshot pixels (HiDPI)

    // The title line: bright text pixels inside its label.
    Node const* title = find_active(home, "OyunAdiTxt");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Lumora Wallpaper");
    int bright = 0;
    for (int y = static_cast<int>(title->y * px); y < static_cast<int>((title->y + title->h) * px); ++y) {
        for (int x = static_cast<int>(title->x * px); x < static_cast<int>((title->x + title->w) * px); ++x) {
            auto const* p = home_shot->pixel(x, y);
            bright += (p[0] + p[1] + p[2]) / 3 > 180 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 300) << "the title line is not drawn";

    // The cells wholly on the first screen, each against the thumbnails the server holds.
    fs::path thumbs = root / "WallpaperPhotos" / "LumoraPhotos" / "PhoneSmall";
    std::vector<Node> first_screen;
    for (auto const& cell : home_cells(home)) {
        if (cell.y >= 0 && cell.y + cell.h <= canvas->h)
            first_screen.push_back(cell);
    }
    ASSERT_GE(first_screen.size(), 6u) << "fewer than two rows of the home grid on the first screen";
    std::map<std::string, Mean> expected;
    for (auto const& cell : first_screen) {
        auto thumb = read_picture(thumbs / ("LumoraFullSmall (" + cell.name + ").jpg"));
        ASSERT_TRUE(thumb) << "no thumbnail file for " << cell.name;
        EXPECT_EQ(cell.texture_w, thumb->width)
            << "cell " << cell.name << " does not show its thumbnail (the loading picture?)";
        auto [cx, cy, cw, ch] = cover_crop(*thumb, cell.w, cell.h);
        expected[cell.name] = inner_mean(*thumb, cx, cy, cw, ch, 0.2);
    }
    for (auto const& cell : first_screen) {
        Mean seen = inner_mean(*home_shot, cell.x * px, cell.y * px, cell.w * px, cell.h * px, 0.2);
        double own = seen.distance(expected[cell.name]);
        EXPECT_LT(own, 12) << "cell " << cell.name << " shows " << describe(seen) << ", its thumbnail is "
                           << describe(expected[cell.name]);
        for (auto const& [other, mean] : expected) {
            if (other != cell.name) {
                EXPECT_LT(own, seen.distance(mean)) << "cell " << cell.name << " looks more like thumbnail " << other;
            }
        }
    }

    // The viewer: open, over the grid, showing picture 120 (fitted whole, centred).
    auto viewer = read_dump(dir / "viewer.txt");
    auto viewer_shot = read_picture(dir / "viewer.png");
    ASSERT_TRUE(viewer_shot);
    ASSERT_TRUE(find_active(viewer, "ResimDetayMenu")) << "the tap did not open the viewer";
    Node const* picture = find_active(viewer, "SelecetZoomImage");
    ASSERT_TRUE(picture && picture->texture_w > 0) << "the viewer shows no picture";
    auto full = read_picture(root / "WallpaperPhotos" / "LumoraPhotos" / "PhoneOrginal" / "LumoraFull (120).jpg");
    ASSERT_TRUE(full);
    double k = std::min(picture->w / picture->texture_w, picture->h / picture->texture_h);
    double dw = picture->texture_w * k, dh = picture->texture_h * k;
    double dx = picture->x + (picture->w - dw) / 2, dy = picture->y + (picture->h - dh) / 2;
    // The middle of the picture, clear of the bars at its top and bottom.
    Mean seen
        = mean_of(*viewer_shot, (dx + dw * 0.2) * px, (dy + dh * 0.3) * px, (dx + dw * 0.8) * px, (dy + dh * 0.7) * px);
    Mean wanted = mean_of(*full, full->width * 0.2, full->height * 0.3, full->width * 0.8, full->height * 0.7);
    EXPECT_LT(seen.distance(wanted), 12) << "the viewer shows " << describe(seen) << ", picture 120 is "
                                         << describe(wanted);
    for (char const* other : { "119", "117" }) {
        auto neighbour = read_picture(root / "WallpaperPhotos" / "LumoraPhotos" / "PhoneOrginal"
                                      / ("LumoraFull (" + std::string(other) + ").jpg"));
        ASSERT_TRUE(neighbour);
        Mean theirs = mean_of(*neighbour, neighbour->width * 0.2, neighbour->height * 0.3, neighbour->width * 0.8,
                              neighbour->height * 0.7);
        EXPECT_LT(seen.distance(wanted), seen.distance(theirs)) << "the viewer looks more like picture " << other;
    }
}

}
