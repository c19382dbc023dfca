// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The real program against a real lumora-server on a plain X11 desktop (Xvfb with monitors made by
// `xrandr --setmonitor`, the real feh): "Home Screen" hands the desktop a file of exactly the pixels
// of the monitor the window is on, close to a careful downscale of the original's centre (PSNR
// measured, and the same for the set's picture enlarged as before); Save writes the original byte for
// byte; a collection without originals gives the set's picture and the notice; and at Xft.dpi 192
// the window draws its text and thumbnails at twice the pixels.
#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "support/ServerProcess.h"
#include "support/PictureFile.h"
#include "support/TempDir.h"

#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/store/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#ifdef LUMORA_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path const binaries = LUMORA_BINARY_DIR;

using lumora::testing::read_picture;

// Peak signal to noise ratio over the colour channels, in dB.
double psnr(gfx::Image const& a, gfx::Image const& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            double d = static_cast<double>(a.rgba[i + c]) - b.rgba[i + c];
            sum += d * d;
        }
    }
    double mse = sum / (static_cast<double>(a.width) * a.height * 3);
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// What a monitor shows of a picture that the desktop fills it with: the centre in its shape, scaled
// to its pixels (an area average down, bilinear up, as a desktop's fill does).
gfx::Image filled(gfx::Image const& picture, int width, int height)
{
    return gfx::resize(gfx::crop_to_aspect(picture, static_cast<double>(width) / height), width, height);
}

// One axis of a Lanczos-3 downscale: `count` lines of `from` samples each (`stride` apart in the
// source, `step` between lines) to `to` samples.
std::vector<float> lanczos_axis(std::vector<float> const& source, int from, int to, int count, int stride, int step,
                                int out_stride, int out_step)
{
    std::vector<float> out(static_cast<std::size_t>(to) * count * 3);
    double const scale = static_cast<double>(from) / to, support = 3 * std::max(1.0, scale);
    auto kernel = [](double x) {
        if (x == 0)
            return 1.0;
        if (std::abs(x) >= 3)
            return 0.0;
        double const px = M_PI * x;
        return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
    };
    for (int o = 0; o < to; ++o) {
        double const centre = (o + 0.5) * scale - 0.5;
        int const first = std::max(0, static_cast<int>(std::ceil(centre - support)));
        int const last = std::min(from - 1, static_cast<int>(std::floor(centre + support)));
        std::vector<double> weights;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            weights.push_back(kernel((i - centre) / std::max(1.0, scale)));
            total += weights.back();
        }
        for (int line = 0; line < count; ++line) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int i = first; i <= last; ++i)
                    sum += weights[i - first] * source[(static_cast<std::size_t>(line) * step + i * stride) * 3 + c];
                out[(static_cast<std::size_t>(line) * out_step + o * out_stride) * 3 + c]
                    = static_cast<float>(sum / total);
            }
        }
    }
    return out;
}

// The reference: the original's centre cut in the monitor's shape, scaled down with Lanczos-3.
gfx::Image reference_cut(gfx::Image const& original, int width, int height)
{
    gfx::Image part = gfx::crop_to_aspect(original, static_cast<double>(width) / height);
    std::vector<float> pixels(static_cast<std::size_t>(part.width) * part.height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(part.width) * part.height; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            pixels[i * 3 + c] = part.rgba[i * 4 + c];
    }
    // Rows first (part.height rows of part.width), then columns (width columns of part.height).
    auto rows = lanczos_axis(pixels, part.width, width, part.height, 1, part.width, 1, width);
    auto both = lanczos_axis(rows, part.height, height, width, width, 1, width, 1);
    gfx::Image out = gfx::Image::filled(width, height, 0, 0, 0);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            out.rgba[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(both[i * 3 + c]), 0L, 255L));
    }
    return out;
}

std::string read_text(fs::path const& file)
{
    std::ifstream in(file);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct Monitor {
    std::string name;
    int width, height, x, y;
};

class ScreenPicturesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* program : { "lumora", "lumora-server" })
            ASSERT_TRUE(fs::exists(binaries / program)) << (binaries / program) << " is not built";
        for (char const* program : { "/usr/bin/Xvfb", "/usr/bin/xrandr", "/usr/bin/feh" }) {
            if (!fs::exists(program))
                GTEST_SKIP() << program << " is not installed (scripts/deps.sh installs it)";
        }
        ASSERT_EQ(lumora::testing::ServerProcess::seed(root, dir / "lumora.sqlite", seeded, dir / "seed.log"), 0)
            << dir.read("seed.log");
        // Then a photograph-sized picture with fine detail, the newest: the one the tests open.
        auto jpeg = gfx::encode_jpeg(detailed(6000, 4000), 95);
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(store::write_file_atomic(dir / "detail.jpg", std::span<std::uint8_t const>(*jpeg)));
        dir.write("manifest.csv", (dir / "detail.jpg").string() + ",Sea,Night,Blue\n");
        ASSERT_EQ(run({ lumora::testing::ServerProcess::binary().string(), "import", "--root", root.string(), "--db",
                        (dir / "lumora.sqlite").string(), "--collection", "Lumora", "--manifest",
                        (dir / "manifest.csv").string() },
                      {}, dir / "import.log", 120s),
                  0)
            << dir.read("import.log");
    }

    // Fine detail everywhere: upright bars whose period grows down the picture (12 to 48 pixels),
    // sharp-edged blocks and 4-pixel lines, over a colour ramp. The bars run across the side that
    // a monitor's cut keeps whole, so the half pixel that "the centre" leaves open does not count.
    static gfx::Image detailed(int width, int height)
    {
        gfx::Image image = gfx::Image::filled(width, height, 0, 0, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto* p = image.pixel(x, y);
                int period = 12 + (y * 36) / height;
                bool bar = (x / (period / 2)) % 2 == 0;
                bool block = ((x / 160) + (y / 160)) % 2 == 0;
                bool line = x % 97 < 4 || y % 89 < 4;
                p[0] = static_cast<std::uint8_t>(line ? 255 : (bar ? 200 : 40));
                p[1] = static_cast<std::uint8_t>(block ? 190 : 60);
                p[2] = static_cast<std::uint8_t>((x * 255) / width);
            }
        }
        return image;
    }

    void serve()
    {
        lumora::testing::ServerProcess::Options options;
        options.root = root;
        options.db = dir / "lumora.sqlite";
        std::string why;
        auto started = lumora::testing::ServerProcess::serve(options, why);
        ASSERT_TRUE(started) << why;
        server.emplace(std::move(*started));
    }

    // An X server of `screen` pixels with these monitors, the first one primary.
    void start_desktop(std::string const& screen, std::vector<Monitor> const& monitors)
    {
        std::string why;
        xvfb.reset();
        auto started = start_xvfb(display, why, dir / "xvfb.log", screen + "x24");
        ASSERT_TRUE(started) << why;
        xvfb.emplace(std::move(*started));
        bool first = true;
        for (auto const& m : monitors) {
            std::string geometry = std::to_string(m.width) + "/300x" + std::to_string(m.height) + "/300+"
                + std::to_string(m.x) + "+" + std::to_string(m.y);
            ASSERT_EQ(run({ "/usr/bin/xrandr", "--setmonitor", (first ? "*" : "") + m.name, geometry,
                            first ? "screen" : "none" },
                          { { "DISPLAY", display } }, dir / "xrandr.log", 20s),
                      0)
                << dir.read("xrandr.log");
            first = false;
        }
    }

    int run(std::vector<std::string> argv, std::map<std::string, std::string> env, fs::path const& log,
            std::chrono::seconds limit)
    {
        ChildProcess::Options options;
        options.argv = std::move(argv);
        options.env = std::move(env);
        options.unset_env = { "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "SWAYSOCK" };
        options.output_file = log;
        std::string error;
        auto child = ChildProcess::start(options, error);
        if (!child) {
            ADD_FAILURE() << error;
            return -1;
        }
        auto status = child->wait(limit);
        return status.value_or(-1);
    }

    // The app in its portrait layout on the desktop, playing `script`; its log is returned.
    std::string run_app(std::string const& name, std::string const& script)
    {
        fs::path home = dir / name;
        fs::create_directories(home);
        auto file = dir.write(name + ".script", script);
        std::map<std::string, std::string> env { { "DISPLAY", display },
                                                 { "HOME", home.string() },
                                                 { "XDG_CONFIG_HOME", (home / "config").string() },
                                                 { "XDG_DATA_HOME", (home / "data").string() },
                                                 { "XDG_CACHE_HOME", (home / "cache").string() },
                                                 { "XDG_RUNTIME_DIR", (home / "run").string() },
                                                 { "SDL_AUDIODRIVER", "dummy" } };
        char const* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
        int status = run({ (binaries / "lumora").string(), "--server", server->url(), "--probe",
                           server->url() + "probe", "--script", file.string() },
                         env, dir / (name + ".log"), 120s);
        std::string log = dir.read(name + ".log");
        EXPECT_EQ(status, 0) << log;
        return log;
    }

    fs::path picture_folder() const { return root / "WallpaperPhotos" / "LumoraPhotos"; }
    fs::path original() const { return picture_folder() / "Originals" / (std::to_string(opened) + ".jpg"); }

    // The newest picture is the first cell of the home grid.
    std::string const open_and_set = "wait 4\ntap " + std::to_string(opened)
        + "\nwait 3\ntap WallpaperButton\nwait 1\ntap HomeScreenButton\nwait-log wallpaper background: feh:\n";

    static constexpr int seeded = 6;
    static constexpr int opened = seeded + 1; // the imported picture
    lumora::testing::TempDir dir;
    fs::path root = dir / "root";
    std::optional<lumora::testing::ServerProcess> server;
    std::string display;
    std::optional<ChildProcess> xvfb;
};

}

TEST_F(ScreenPicturesEndToEnd, HomeScreenIsSetAtTheWindowsMonitorsPixelsAndSaveKeepsTheOriginal)
{
    // The window opens in the middle of the screen: on the 2560 x 1440 monitor in one desk, on the
    // portrait 1440 x 2560 one in the other.
    struct Case {
        char const* what;
        std::vector<Monitor> monitors;
    } const cases[] = {
        { "landscape", { { "L", 2560, 1440, 0, 0 }, { "P", 1440, 2560, 2560, 0 } } },
        { "portrait", { { "P", 1440, 2560, 1280, 0 }, { "S", 1280, 800, 2720, 0 } } },
    };
    serve();
    auto source = read_picture(original());
    ASSERT_TRUE(source) << original();
    auto phone = read_picture(picture_folder() / "PhoneOrginal" / ("LumoraFull (" + std::to_string(opened) + ").jpg"));
    auto tablet
        = read_picture(picture_folder() / "TabletOrginal" / ("LumoraWide (" + std::to_string(opened) + ").jpg"));
    ASSERT_TRUE(phone && tablet);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        start_desktop("4000x2560", c.monitors);
        Monitor const& screen = c.monitors.front();
        std::string log = run_app(c.what, open_and_set + "wait 1.5\ntap SaveButton\nwait-log gallery: saved\n");
        EXPECT_NE(log.find("Screen: the window is on " + screen.name), std::string::npos) << log;
        EXPECT_NE(log.find("wallpaper background: feh: ok"), std::string::npos) << log;
        fs::path home = dir / c.what;
        fs::path file = home / "data" / "lumora" / "wallpapers" / "background.png";
        EXPECT_NE(read_text(home / ".fehbg").find(file.string()), std::string::npos) << "feh was not given the file";

        auto set = read_picture(file);
        ASSERT_TRUE(set) << file;
        EXPECT_EQ(set->width, screen.width);
        EXPECT_EQ(set->height, screen.height);
        // The reference: libvips's thumbnail of the original (the library the issue names as the
        // reference of quality), where its command is installed; else a Lanczos-3 downscale of ours.
        gfx::Image reference = reference_cut(*source, screen.width, screen.height);
        std::string reference_name = "Lanczos-3 of the centre cut";
        std::cout << "[ psnr ] " << c.what << ": the file set against our own Lanczos-3 of the centre cut "
                  << psnr(*set, reference) << " dB\n";
        fs::path vips_file = dir / (std::string(c.what) + "-vips.png");
        if (fs::exists("/usr/bin/vips")
            && run({ "/usr/bin/vips", "thumbnail", original().string(), vips_file.string(),
                     std::to_string(screen.width), "--height", std::to_string(screen.height), "--crop", "centre" },
                   {}, dir / "vips.log", 60s)
                == 0) {
            if (auto thumbnail = read_picture(vips_file); thumbnail && thumbnail->width == screen.width) {
                reference = std::move(*thumbnail);
                reference_name = "vips thumbnail --crop centre";
            }
        }
        double now = psnr(*set, reference);
        double before_phone = psnr(filled(*phone, screen.width, screen.height), reference);
        double before_tablet = psnr(filled(*tablet, screen.width, screen.height), reference);
        std::cout << "[ psnr ] " << c.what << " " << screen.width << "x" << screen.height << " against "
                  << reference_name << ": the file set " << now << " dB; before, the phone picture enlarged "
                  << before_phone << " dB, the tablet picture enlarged " << before_tablet << " dB\n";
        RecordProperty(std::string(c.what) + "_psnr_now", std::to_string(now));
        RecordProperty(std::string(c.what) + "_psnr_phone_before", std::to_string(before_phone));
        RecordProperty(std::string(c.what) + "_psnr_tablet_before", std::to_string(before_tablet));
        EXPECT_GT(now, 25);
        EXPECT_GT(now, std::max(before_phone, before_tablet) + 6);
        EXPECT_EQ(log.find("shown larger than it is"), std::string::npos);

        // Save: the original, byte for byte.
        std::optional<fs::path> saved;
        for (auto const& entry : fs::directory_iterator(home / "Pictures" / "Lumora")) {
            if (entry.path().extension() == ".jpg")
                saved = entry.path();
        }
        ASSERT_TRUE(saved) << "no JPEG in " << (home / "Pictures" / "Lumora");
        auto kept = store::read_file(*saved);
        auto served = store::read_file(original());
        ASSERT_TRUE(kept && served);
        EXPECT_TRUE(*kept == *served) << *saved << " is not the original";
        xvfb.reset();
    }
}

// A collection without originals (made before them, or another server's): the set's own picture,
// as before, and a notice that it is shown larger than it is.
TEST_F(ScreenPicturesEndToEnd, WithoutOriginalsTheSetsPictureIsSetAndTheNoticeSaysSo)
{
    fs::remove_all(picture_folder() / "Originals");
    serve();
    start_desktop("4000x2560", { { "L", 2560, 1440, 0, 0 }, { "P", 1440, 2560, 2560, 0 } });
    std::string log = run_app("old", open_and_set + "wait 0.5\n");
    EXPECT_NE(log.find("wallpaper background: feh: ok"), std::string::npos) << log;
    EXPECT_NE(log.find("notice: The picture is shown larger than it is (2560x1440 from 720x405)"), std::string::npos)
        << log;
    auto set = read_picture(dir / "old" / "data" / "lumora" / "wallpapers" / "background.png");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->width, 720) << "the phone picture the viewer shows, as before";
    EXPECT_EQ(set->height, 1280);
}

#ifdef LUMORA_TEST_X11
// At Xft.dpi 192 the window is twice the pixels of its layout: the title's text is drawn twice as
// tall, and each thumbnail is fetched at its tile's pixels.
TEST_F(ScreenPicturesEndToEnd, AtXftDpi192TheWindowDrawsTextAndThumbnailsAtTwiceThePixels)
{
    serve();
    struct Shot {
        int width = 0, height = 0;
        int text_rows = 0;                        // rows of the title label with bright pixels
        std::vector<std::array<double, 4>> cells; // rect w, h and texture w, h
    };
    auto shoot = [&](std::string const& name) {
        Shot shot;
        fs::path png = dir / (name + ".png"), tree = dir / (name + ".txt");
        run_app(name, "wait 5\nscreenshot " + png.string() + "\ndump " + tree.string() + "\n");
        auto image = read_picture(png);
        EXPECT_TRUE(image) << png;
        if (!image)
            return shot;
        shot.width = image->width;
        shot.height = image->height;
        std::ifstream in(tree);
        std::string line;
        std::regex const node(
            R"(^ *(\S+) shown=1 active=1 rect=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+) has=\S*(?: texture=(\d+),(\d+))?.*$)");
        double canvas_w = 0;
        std::array<double, 4> title {};
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_match(line, m, node))
                continue;
            double x = std::stod(m[2]), y = std::stod(m[3]), w = std::stod(m[4]), h = std::stod(m[5]);
            if (m[1] == "Canvas")
                canvas_w = w;
            if (m[1] == "OyunAdiTxt")
                title = { x, y, w, h };
            bool cell = std::all_of(m[1].first, m[1].second, [](char ch) { return std::isdigit(ch); });
            if (cell && m[6].matched)
                shot.cells.push_back({ w, h, std::stod(m[6]), std::stod(m[7]) });
        }
        double px = canvas_w > 0 ? image->width / canvas_w : 1;
        for (int yy = static_cast<int>(title[1] * px); yy < static_cast<int>((title[1] + title[3]) * px); ++yy) {
            bool bright = false;
            for (int xx = static_cast<int>(title[0] * px); xx < static_cast<int>((title[0] + title[2]) * px); ++xx) {
                auto const* p = image->pixel(xx, yy);
                bright = bright || (p[0] + p[1] + p[2]) / 3 > 180;
            }
            shot.text_rows += bright ? 1 : 0;
        }
        return shot;
    };
    start_desktop("2560x2400", { { "L", 2560, 2400, 0, 0 } });
    Shot one = shoot("density1");
    xvfb.reset();

    start_desktop("2560x2400", { { "L", 2560, 2400, 0, 0 } });
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_TRUE(x);
    char const resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(resources), sizeof resources - 1);
    XCloseDisplay(x);
    Shot two = shoot("density2");

    EXPECT_EQ(one.width, 540);
    EXPECT_EQ(two.width, 1080) << "the window is twice the pixels of its layout";
    EXPECT_EQ(two.height, 1920);
    std::cout << "[ text ] the title's text is " << one.text_rows << " rows tall at Xft.dpi 96, " << two.text_rows
              << " at 192\n";
    EXPECT_NEAR(two.text_rows, 2.0 * one.text_rows, 0.15 * one.text_rows);
    ASSERT_FALSE(two.cells.empty());
    for (auto const& [w, h, tw, th] : two.cells) {
        EXPECT_NEAR(tw, 2 * w, 1.5) << "a thumbnail not at its tile's pixels";
        EXPECT_NEAR(th, 2 * h, 1.5);
    }
}
#endif

}
