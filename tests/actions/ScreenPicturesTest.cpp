// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Pictures for the screen they are for: every single set, the crop view and Each monitor ask the
// stub server for the open picture at the pixels of their monitor (the one the window is on for a
// single set), Save keeps the original, and the rules behind them (which monitor holds the window,
// the shape that fits, when a picture is shown larger than it is).
#include "ActionApp.h"

#include "usecases/ScreenPictures.h"
#include "platform/gfx/Codec.h"
#include "platform/net/Address.h"
#include "platform/services/DesktopDisplay.h"

#include <regex>

namespace lumora::testing {

namespace {

using services::Monitor;

constexpr std::uint8_t sized_red = 10;

// A landscape monitor and a portrait one beside it, in a portrait layout.
std::vector<Monitor> desk() { return { { "DP-1", 0, 0, 1920, 1080 }, { "DP-2", 1920, 0, 1440, 2560 } }; }

// The stub answers "Fit/WxH/<id>.jpg" with a picture of that size (or of `cap` at most, as a server
// whose original holds fewer pixels does), and "Original/<id>" with `original` when it is not empty.
struct SizedApp : ActionApp {
    explicit SizedApp(std::string original = {}, int cap_width = 0, int cap_height = 0)
    {
        app.server().on_prefix(
            "GET", "/WallpaperPhotos/LumoraPhotos/Fit/", [cap_width, cap_height](StubHttpServer::Request const& r) {
                std::smatch m;
                static std::regex const shape(R"(/Fit/(\d+)x(\d+)/(\d+)\.jpg$)");
                if (!std::regex_search(r.path, m, shape))
                    return StubHttpServer::Reply::text("bad size", 400);
                int w = std::stoi(m[1]), h = std::stoi(m[2]);
                if (cap_width > 0 && (w > cap_width || h > cap_height)) {
                    double k = std::min(static_cast<double>(cap_width) / w, static_cast<double>(cap_height) / h);
                    w = static_cast<int>(w * k), h = static_cast<int>(h * k);
                }
                return StubHttpServer::Reply::bytes(png_bytes(w, h, sized_red, 200, 90), "image/png");
            });
        if (!original.empty()) {
            app.server().on_prefix("GET", "/WallpaperPhotos/LumoraPhotos/Original/",
                                   [original](StubHttpServer::Request const&) {
                                       return StubHttpServer::Reply::bytes(original, "image/jpeg");
                                   });
        }
        wallpaper.monitors = desk();
    }

    void window_at(int x, int y) { desktop().display.set_window_point(x, y); }

    std::vector<std::string> sized_paths()
    {
        std::vector<std::string> paths;
        for (auto const& r : app.server().requests()) {
            if (r.path.find("/Fit/") != std::string::npos)
                paths.push_back(r.path);
        }
        return paths;
    }
};

std::uint8_t red_at_centre(gfx::TextureRef const& picture)
{
    gfx::Image const* pixels = picture ? picture->pixels() : nullptr;
    return pixels ? pixels->pixel(pixels->width / 2, pixels->height / 2)[0] : 0;
}

}

// The monitor the window is on decides the size and the shape, whatever the layout: a landscape
// cut on the landscape monitor although the app is in its portrait layout.
TEST(ScreenPictures, EverySingleSetTakesThePictureAtThePixelsOfTheWindowsMonitor)
{
    struct Case {
        char const* what;
        std::optional<std::pair<int, int>> window;
        std::string refused; // the desktop does not list its monitors
        bool display_known;
        int width, height;
    } const cases[] = {
        { "on the landscape monitor", std::pair { 900, 500 }, "", true, 1920, 1080 },
        { "on the portrait monitor", std::pair { 2500, 1200 }, "", true, 1440, 2560 },
        { "monitors not known: the window's display", std::pair { 2500, 1200 }, "No monitors here", true, 2560, 1440 },
        { "no place known: the window's display", std::nullopt, "", true, 2560, 1440 },
        { "nothing known: the window at its pixels", std::nullopt, "", false, 540, 960 },
    };
    for (char const* button : { "HomeScreenButton", "LockScreenButton", "BothScreensButton", "ChooserButton" }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(button) + ", " + c.what);
            SizedApp a;
            if (c.display_known)
                a.desktop().display.set_size(2560, 1440);
            if (c.window)
                a.window_at(c.window->first, c.window->second);
            a.wallpaper.monitors_refused = services::testing::RecordingWallpaper::refusal(c.refused);
            a.open_picture();
            a.choose(button);
            a.finish_actions();
            ASSERT_FALSE(a.wallpaper.calls.empty());
            int const id = a.manager().SeciliResim->ImageNO;
            std::string const path = "/WallpaperPhotos/LumoraPhotos/Fit/" + std::to_string(c.width) + "x"
                + std::to_string(c.height) + "/" + std::to_string(id) + ".jpg";
            // The viewer's picture at its own pixels (504 x 896), then the set's.
            std::vector<std::string> paths = a.sized_paths();
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths.front(), "/WallpaperPhotos/LumoraPhotos/Fit/504x896/" + std::to_string(id) + ".jpg");
            for (std::size_t i = 1; i < paths.size(); ++i)
                EXPECT_EQ(paths[i], path);
            for (auto const& call : a.wallpaper.calls) {
                ASSERT_NE(call.texture, nullptr);
                EXPECT_EQ(call.texture->width(), c.width);
                EXPECT_EQ(call.texture->height(), c.height);
                EXPECT_EQ(red_at_centre(call.texture), sized_red);
            }
            ASSERT_EQ(a.gallery.saves.size(), 1u);
            EXPECT_EQ(a.gallery.saves[0].texture, a.wallpaper.calls[0].texture) << "the copy is the picture set";
            EXPECT_TRUE(a.notices().empty()) << a.notices().front();
            if (std::string(button) != "ChooserButton") {
                auto& cache = a.app.platform().parts().cache;
                EXPECT_TRUE(cache.pinned(net::join_address(a.app.server().base_url(), path)));
            }
        }
    }
}

// The server's original holds fewer pixels than the monitor: the largest cut of its shape comes,
// and the notice says it is shown larger than it is.
TEST(ScreenPictures, ASmallerOriginalIsSaidToBeShownLargerThanItIs)
{
    SizedApp a({}, 1280, 720);
    a.window_at(100, 100);
    a.open_picture();
    a.choose("HomeScreenButton");
    a.finish_actions();
    ASSERT_EQ(a.wallpaper.calls.size(), 1u);
    EXPECT_EQ(a.wallpaper.calls[0].texture->width(), 1280);
    EXPECT_EQ(a.notices(),
              (std::vector<std::string> { "The picture is shown larger than it is (1920x1080 from 1280x720)" }));
}

// The crop view holds the picture at the monitor's pixels once it came, and that is what is set.
TEST(ScreenPictures, TheCropViewIsThePictureAtTheMonitorsPixels)
{
    SizedApp a;
    a.window_at(2500, 1200);
    a.open_picture();
    a.host().tap("WallpaperButton");
    a.finish_actions();
    gfx::TextureRef crop = a.manager().KripilanResim->texture;
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->width(), 1440);
    EXPECT_EQ(crop->height(), 2560);
    a.host().tap("CropViewButton");
    ASSERT_EQ(a.wallpaper.calls.size(), 1u);
    EXPECT_TRUE(a.wallpaper.calls[0].cropped);
    EXPECT_EQ(a.wallpaper.calls[0].texture->width(), 1440);
    EXPECT_EQ(red_at_centre(a.wallpaper.calls[0].texture), sized_red);
    EXPECT_TRUE(a.notices().empty());

    // Without the route: the open picture cut to the monitor's shape, and the notice.
    ActionApp old;
    old.desktop().display.set_window_point(2500, 1200);
    old.wallpaper.monitors = desk();
    old.open_picture();
    old.host().tap("WallpaperButton");
    old.finish_actions();
    ASSERT_NE(old.manager().KripilanResim->texture, nullptr);
    EXPECT_EQ(old.manager().KripilanResim->texture->width(), 90);
    EXPECT_EQ(old.manager().KripilanResim->texture->height(), 160);
    old.host().tap("CropViewButton");
    EXPECT_EQ(old.notices(),
              (std::vector<std::string> { "The picture is shown larger than it is (1440x2560 from 90x160)" }));
}

// Save keeps the original byte for byte, under the ending of its kind; a server without originals
// gets the open picture as JPEG, as before.
TEST(ScreenPictures, SaveKeepsTheOriginal)
{
    std::string const jpeg = [] {
        auto bytes = gfx::encode_jpeg(gfx::Image::filled(64, 48, 1, 2, 3));
        return std::string(bytes->begin(), bytes->end());
    }();
    std::string const png = png_bytes(64, 48, 1, 2, 3);
    struct Case {
        char const* what;
        std::string original;
        char const* ending;
    } const cases[] = {
        { "a JPEG original", jpeg, ".jpg" },
        { "a PNG original", png, ".png" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        SizedApp a(c.original);
        a.open_picture();
        a.host().tap("SaveButton");
        a.finish_actions();
        ASSERT_EQ(a.gallery.saves.size(), 1u);
        EXPECT_EQ(a.gallery.saves[0].texture, nullptr);
        EXPECT_EQ(std::string(a.gallery.saves[0].bytes.begin(), a.gallery.saves[0].bytes.end()), c.original);
        EXPECT_TRUE(a.gallery.saves[0].file_name.ends_with(c.ending)) << a.gallery.saves[0].file_name;
    }
    ActionApp old;
    old.open_picture();
    old.host().tap("SaveButton");
    old.finish_actions();
    ASSERT_EQ(old.gallery.saves.size(), 1u);
    EXPECT_EQ(old.gallery.saves[0].texture, old.shown());
    EXPECT_TRUE(old.gallery.saves[0].file_name.ends_with(".jpg"));
}

// Each monitor its own pixels; a monitor whose size the server refuses gets its cut of the set's
// picture, and the note says so.
TEST(ScreenPictures, EachMonitorAsksForEachMonitorsOwnPixels)
{
    SizedApp a;
    a.wallpaper.monitors
        = { { "DP-1", 0, 0, 1920, 1080 }, { "DP-2", 1920, 0, 1440, 2560 }, { "TINY", 0, 1080, 40, 30 } };
    a.open_picture();
    a.host().tap("WallpaperButton");
    a.host().tap("EachMonitorButton");
    a.finish_actions();
    ASSERT_EQ(a.wallpaper.each_monitor_calls.size(), 1u);
    auto const& call = a.wallpaper.each_monitor_calls[0];
    ASSERT_EQ(call.pictures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(call.pictures[i].monitor.name);
        EXPECT_EQ(call.pictures[i].picture->width(), call.pictures[i].monitor.width);
        EXPECT_EQ(call.pictures[i].picture->height(), call.pictures[i].monitor.height);
        ASSERT_NE(call.pictures[i].png, nullptr) << "encoded before it reaches the desktop";
        auto decoded = gfx::decode_png(*call.pictures[i].png);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, call.pictures[i].monitor.width);
    }
    EXPECT_EQ(red_at_centre(call.pictures[0].picture), sized_red);
    EXPECT_EQ(red_at_centre(call.pictures[1].picture), sized_red);
    EXPECT_NE(red_at_centre(call.pictures[2].picture), sized_red) << "below the route's smallest side";
    EXPECT_EQ(call.note, "");
}

TEST(ScreenPictures, TheMonitorThatHoldsTheWindow)
{
    // Sway lays scaled outputs out in logical pixels: DP-1 at scale 2 is 1280 wide in the layout
    // but 2560 in pixels, so its pixel box reaches over DP-2.
    std::vector<Monitor> const scaled = { { "DP-1", 0, 0, 2560, 1600 }, { "DP-2", 1280, 0, 1920, 1080 } };
    struct Case {
        char const* what;
        std::vector<Monitor> monitors;
        int x, y;
        char const* name; // "" for none
    } const cases[] = {
        { "left", desk(), 10, 10, "DP-1" },
        { "right", desk(), 1920, 2559, "DP-2" },
        { "below both", desk(), 10, 1100, "" },
        { "past the right edge", desk(), 3360, 10, "" },
        { "scaled, its own part", scaled, 600, 700, "DP-1" },
        { "scaled, the neighbour's part", scaled, 1400, 500, "DP-2" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto found = ScreenPictures::monitor_at(c.monitors, c.x, c.y);
        EXPECT_EQ(found ? found->name : "", c.name);
    }
}

TEST(ScreenPictures, ShapesAndTheEnlargedNote)
{
    EXPECT_EQ(ScreenPictures::fitted({ 1080, 1920 }, 1280.0 / 800), (PixelSize { 1080, 675 }));
    EXPECT_EQ(ScreenPictures::fitted({ 1080, 1920 }, 720.0 / 1280), (PixelSize { 1080, 1920 }));
    EXPECT_EQ(ScreenPictures::fitted({ 3000, 100 }, 720.0 / 1280), (PixelSize { 56, 100 }));
    EXPECT_EQ(ScreenPictures::enlarged_note({ 2560, 1440 }, 720, 1280),
              "the picture is shown larger than it is (2560x1440 from 720x405)");
    EXPECT_EQ(ScreenPictures::enlarged_note({ 2560, 1440 }, 2560, 1440), "");
    EXPECT_EQ(ScreenPictures::enlarged_note({ 1920, 1080 }, 4000, 6000), "") << "a larger picture is cut, not enlarged";
    EXPECT_EQ(ScreenPictures::sized_address("http://h:1/x", "Lumora", { 20, 20 }, 3), "") << "the server refuses it";
    EXPECT_EQ(ScreenPictures::sized_address("http://h:1/x/", "Lumora", { 1920, 1080 }, 3),
              "http://h:1/x/WallpaperPhotos/LumoraPhotos/Fit/1920x1080/3.jpg");
}

}
