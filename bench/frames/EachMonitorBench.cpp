// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The longest frame of the UI thread while "Each monitor" puts a picture on three 4K monitors
// (3840x2160, 2160x3840, 3840x2160): the app on its "Menu" scene, a picture open in the viewer, and
// a stand-in server on 127.0.0.1 that answers each monitor's sized picture with a JPEG of that size.
// The wallpaper service is a stand-in that writes each PNG it is given to a file, as the desktop's
// does on the UI thread. Beside it, what the same work costs when done in one frame (the cut of one
// monitor's picture and its PNG encoding), as the action did before it moved them off the UI thread.
//
//   build/bench/bench_each_monitor [--rounds N]
#include "usecases/MonitorPictures.h"
#include "usecases/AppPlatform.h"
#include "actions/EachMonitorChoice.h"
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "catalog/VeritabaniManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Driving.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/services/gallery/GalleryService.h"
#include "platform/services/wallpaper/WallpaperService.h"
#include "platform/services/DesktopServices.h"
#include "scenes/Scenes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

namespace {

using namespace lumora;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point began)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// A picture with detail everywhere (a JPEG of it is not trivially small).
gfx::Image drawn(int width, int height)
{
    gfx::Image image = gfx::Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 255) / width);
            p[1] = static_cast<std::uint8_t>((y * 255) / height);
            p[2] = static_cast<std::uint8_t>(((x / 7) ^ (y / 5)) & 0xff);
        }
    }
    return image;
}

// Answers ".../Fit/WxH/<id>.jpg" with a JPEG of W x H, anything else with an empty 204.
class SizedServer {
public:
    SizedServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_socket, 64) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~SizedServer()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    std::string const& picture(int width, int height)
    {
        std::lock_guard lock(m_mutex);
        auto& bytes = m_pictures[{ width, height }];
        if (bytes.empty()) {
            auto jpeg = gfx::encode_jpeg(drawn(width, height), 90);
            bytes.assign(jpeg->begin(), jpeg->end());
        }
        return bytes;
    }
    void serve()
    {
        static std::regex const sized(R"(GET \S*/Fit/(\d+)x(\d+)/\d+\.jpg )");
        while (!m_stop) {
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            char buffer[4096];
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            std::string request(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
            std::smatch m;
            std::string reply;
            if (std::regex_search(request, m, sized)) {
                std::string const& body = picture(std::stoi(m[1]), std::stoi(m[2]));
                reply = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(body.size())
                    + "\r\nConnection: close\r\n\r\n" + body;
            } else {
                reply = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            }
            std::size_t sent = 0;
            while (sent < reply.size()) {
                ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(client);
        }
    }
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::string> m_pictures;
};

std::vector<services::Monitor> const monitors
    = { { "DP-1", 0, 0, 3840, 2160 }, { "DP-2", 3840, 0, 2160, 3840 }, { "DP-3", 6000, 0, 3840, 2160 } };

// Names the three monitors, and hands the pictures to the app's own desktop service (which writes
// them and then runs the desktop's program: sway's here, which is not there, so it ends there).
struct FileWallpaper final : services::WallpaperService {
    services::WallpaperService* desktop = nullptr;
    int sets = 0;
    void set(gfx::TextureRef const&, std::optional<services::CropHint>, bool, services::WallpaperTarget,
             services::WallpaperDone) override
    {
    }
    void open_chooser(gfx::TextureRef const&, std::optional<services::CropHint>, bool, services::WallpaperTarget,
                      services::WallpaperDone) override
    {
    }
    void query_monitors(MonitorsDone done) override { done(monitors); }
    void set_each_monitor(std::vector<services::MonitorPicture> pictures, std::string const& note,
                          services::WallpaperDone done) override
    {
        desktop->set_each_monitor(std::move(pictures), note, [this, done](services::WallpaperOutcome const& o) {
            ++ended;
            if (done)
                done(o);
        });
        ++sets;
    }
    int ended = 0;
};

struct NoGallery final : services::GalleryService {
    services::PermissionAnswer save_image(gfx::TextureRef const&, std::string_view, std::string_view) override
    {
        return services::PermissionAnswer::Granted;
    }
    services::PermissionAnswer save_file(std::span<std::uint8_t const>, std::string_view, std::string_view) override
    {
        return services::PermissionAnswer::Granted;
    }
};

}

int main(int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    // A sway session whose swaymsg is not installed: the service writes the files, then gives up.
    setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    setenv("SWAYSOCK", "/nonexistent/lumora-bench-sway.sock", 1);
    setenv("PATH", "/nonexistent", 1);
    SizedServer server;
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("lumora-bench-each-" + std::to_string(::getpid()));
    Settings settings;
    settings.server = server.address();
    settings.data_dir = (folder / "data").string();
    settings.cache_dir = (folder / "cache").string();
    settings.locale = "en-US";
    AppPlatform platform(settings, LUMORA_ASSETS_DIR);
    engine::Engine engine;
    platform.install(engine);
    scenes::register_scenes(engine);
    Log::instance().set_echo(false);
    FileWallpaper wallpaper;
    auto& desktop = platform.parts().desktop;
    wallpaper.desktop = &desktop.wallpaper;
    NoGallery gallery;
    engine.start("Menu");
    engine.step(1.0 / 60);
    engine.provide<services::WallpaperService>(wallpaper);
    engine.provide<services::GalleryService>(gallery);
    engine::Object* hub = engine.scene()->find_any("GameManager");
    GameManager& manager = *hub->get<GameManager>();
    auto run_frames = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.wait_for_io(std::chrono::milliseconds(2));
            engine.step(1.0 / 60);
        }
    };
    while (hub->get<VeritabaniManager>()->routine_running("SiteVeriGelsin"))
        run_frames(0.05);
    for (int id = 1; id <= 12; ++id)
        manager.Orjinaldata.emplace_back(id, "", "", id, "Sea", "Night", "Blue");
    manager.sayim = 12;
    manager.ListeKonturol("Hepsi");
    run_frames(0.5);
    // A picture open in the viewer: the server's answer stands for its full-size picture.
    engine::Object* cell = engine.scene()->find_any("12");
    if (!cell) {
        std::fprintf(stderr, "bench_each_monitor: no cell for picture 12\n");
        return 1;
    }
    engine::post_tap(engine, *cell);
    run_frames(0.5);
    manager.SelecetZoomImage->texture = gfx::make_texture(drawn(1080, 1920), true, "open");
    run_frames(1.2); // past the spinner of the tap

    std::printf("Each monitor on 3 4K monitors (3840x2160, 2160x3840, 3840x2160), %d rounds\n", rounds);
    std::vector<double> longest;
    for (int round = 0; round < rounds; ++round) {
        // Each round asks for sizes the disk cache has not kept yet only the first time; later
        // rounds come from the cache, as a second set of the same picture does.
        int const before = wallpaper.sets;
        EachMonitorChoice& each = *EachMonitorChoice::of(manager);
        each.choose();
        double worst = 0;
        int frames = 0;
        auto const began = Clock::now();
        int const ended_before = wallpaper.ended;
        while (wallpaper.sets == before || each.routine_running("EachMonitorWallpaper")
               || wallpaper.ended == ended_before) {
            engine.wait_for_io(std::chrono::milliseconds(1));
            auto const frame = Clock::now();
            engine.step(1.0 / 60);
            worst = std::max(worst, ms_since(frame));
            ++frames;
            if (ms_since(began) > 60000) {
                std::fprintf(stderr, "bench_each_monitor: the action did not end within 60 s\n");
                return 1;
            }
        }
        longest.push_back(worst);
        std::printf("  round %d: %d frames, %.0f ms in all, longest frame %.1f ms\n", round + 1, frames,
                    ms_since(began), worst);
        run_frames(1.2);
    }
    if (!desktop.notices.shown().empty())
        std::printf("the desktop's last word: %s\n", desktop.notices.shown().back().c_str());
    std::sort(longest.begin(), longest.end());
    std::printf("longest frame: median %.1f ms, worst %.1f ms (goal: under 50 ms)\n", longest[longest.size() / 2],
                longest.back());

    // What one frame held before: one monitor's cut from a decoded picture and its PNG encoding.
    gfx::Image source = drawn(3840, 2400);
    auto const began = Clock::now();
    MonitorPictures plan({ monitors[0] });
    plan.add(protocol::Layout::Tablet, source);
    auto cut = plan.cut(0);
    auto png = gfx::encode_png(cut->picture, gfx::PngEffort::Fast);
    std::printf("in one frame, as before: one 3840x2160 monitor's cut and PNG encoding %.0f ms\n", ms_since(began));

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return png ? 0 : 1;
}
