// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The real program against servers that misbehave, one walk per misbehaviour: the app keeps
// drawing frames (its script plays to the end on the scene clock), stays under a stated memory
// bound, shows the no-connection panel or a quiet failed state, and exits 0 when asked.
#include "ChildProcess.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"

#include "platform/gfx/Codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <functional>
#include <thread>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
using lumora::testing::StubHttpServer;
using Reply = StubHttpServer::Reply;
namespace fs = std::filesystem;

// The most memory the app may take in any of these walks: a normal run takes far less, and each
// misbehaviour alone could take gigabytes without the bounds. AddressSanitizer's shadow and the
// freed memory it holds back add about half as much again to a sanitized app.
#if defined(__SANITIZE_ADDRESS__)
constexpr long memory_bound_kib = 768L * 1024;
#else
constexpr long memory_bound_kib = 512L * 1024;
#endif

std::string const catalog_path = "/WallpaperPhotos/LumoraPhotos/Phone.json";

std::string as_text(std::vector<std::uint8_t> const& bytes) { return { bytes.begin(), bytes.end() }; }

// A catalog of that many pictures (the app asks for their files by the picture paths).
std::string catalog(StubHttpServer const&, int count)
{
    std::string out = "[";
    for (int id = 1; id <= count; ++id) {
        if (id > 1)
            out += ",";
        out += R"({"ID":)" + std::to_string(id) + R"(,"KucukUrl":"/thumb/)" + std::to_string(id) + ".jpg"
            + R"(","OrjinalUrl":"/full/)" + std::to_string(id) + ".jpg"
            + R"(","BegeniSayisi":3,"KeyA":"Sea","KeyB":"Night","KeyC":"Blue"})";
    }
    return out + "]";
}

// Serves every picture of the catalog with the same bytes.
void serve_pictures(StubHttpServer& server, std::string bytes, std::string type)
{
    for (char const* prefix :
         { "/WallpaperPhotos/LumoraPhotos/PhoneSmall/", "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/" })
        server.on_prefix("GET", prefix, [bytes, type](auto const&) { return Reply::bytes(bytes, type); });
}

// A valid JPEG of 8000 x 5000 pixels (160 MB once decoded at full size).
std::string const& huge_jpeg()
{
    static std::string const bytes = as_text(gfx::encode_jpeg(gfx::Image::filled(8000, 5000, 30, 90, 160), 50).value());
    return bytes;
}

// A JPEG whose header claims 16000 x 6250 pixels with almost no data behind it.
std::string bomb_jpeg()
{
    std::string bytes = as_text(gfx::encode_jpeg(gfx::Image::filled(16, 16, 200, 10, 10)).value());
    std::size_t const frame = bytes.find("\xFF\xC0", 0, 2);
    bytes[frame + 5] = static_cast<char>(6250 >> 8);
    bytes[frame + 6] = static_cast<char>(6250 & 0xFF);
    bytes[frame + 7] = static_cast<char>(16000 >> 8);
    bytes[frame + 8] = static_cast<char>(16000 & 0xFF);
    return bytes;
}

// A PNG whose image data fails its checksum.
std::string bad_crc_png()
{
    std::string bytes = as_text(gfx::encode_png(gfx::Image::filled(64, 64, 10, 200, 10)).value());
    std::size_t const data = bytes.find("IDAT");
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = length << 8 | static_cast<unsigned char>(bytes[data - 4 + i]);
    bytes[data + 4 + length] ^= 0x5A; // the first byte of its CRC
    return bytes;
}

// The most memory a running process has held at once, in KiB; 0 once it is gone.
long high_water_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

// The app running headless with sound on against a server, playing a script that ends in a dump
// of the scene tree and a quit.
class Walk {
public:
    Walk(std::string const& server, std::string const& script)
    {
        fs::path const script_file
            = m_dir.write("walk.script", script + "dump " + (m_dir / "tree.txt").string() + "\nquit\n");
        ChildProcess::Options options;
        options.argv = { (fs::path(LUMORA_BINARY_DIR) / "lumora").string(),
                         "--headless",
                         "--server",
                         server,
                         "--connect-timeout",
                         "1",
                         "--transfer-timeout",
                         "3",
                         "--data-dir",
                         (m_dir / "data").string(),
                         "--cache-dir",
                         (m_dir / "cache").string(),
                         "--script",
                         script_file.string() };
        options.env = { { "XDG_CONFIG_HOME", (m_dir / "config").string() }, { "SDL_AUDIODRIVER", "dummy" } };
        options.unset_env = { "DISPLAY", "WAYLAND_DISPLAY" };
        options.output_file = m_dir / "out.log";
        std::string error;
        if (auto child = ChildProcess::start(options, error))
            m_child.emplace(std::move(*child));
        EXPECT_TRUE(m_child) << error;
        // The peak as the app's own memory map counts it (VmHWM, from its exec on), read while it
        // runs: the process's own peak would count the test's memory it was forked from.
        if (m_child)
            m_sampler = std::thread([this, pid = m_child->pid()] {
                while (!m_ended) {
                    m_peak = std::max(m_peak.load(), high_water_kib(pid));
                    std::this_thread::sleep_for(20ms);
                }
            });
    }

    ~Walk()
    {
        m_ended = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }

    // Waits (real time, bounded) until the app's log has a line containing `text`.
    bool logged(std::string const& text) const
    {
        for (int i = 0; i < 300; ++i) {
            if (m_dir.read("out.log").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Waits for the end and checks it: exit 0, the script played to its end, memory bounded.
    // Returns the scene tree of the end.
    std::string finish(std::string const& name)
    {
        if (!m_child)
            return {};
        auto const status = m_child->wait(90s);
        m_ended = true;
        m_sampler.join();
        long const peak = m_peak;
        std::cout << "walk \"" << name << "\": exit " << status.value_or(-1) << ", peak memory " << peak / 1024
                  << " MiB\n";
        std::string const log = m_dir.read("out.log");
        EXPECT_EQ(status, 0) << name << ": " << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        std::string dump = m_dir.read("tree.txt");
        EXPECT_FALSE(dump.empty()) << name << ": the script did not reach its end";
        EXPECT_LT(peak, memory_bound_kib) << name << ": peak memory " << peak / 1024 << " MiB";
        return dump;
    }

private:
    lumora::testing::TempDir m_dir;
    std::optional<ChildProcess> m_child;
    std::atomic<bool> m_ended { false };
    std::atomic<long> m_peak { 0 };
    std::thread m_sampler;
};

bool panel_shown(std::string const& dump)
{
    return dump.find("InternetYokPanel shown=1 active=1") != std::string::npos;
}

// What the walks do: the home grid, a section, a picture opened, back.
std::string const tour = "wait 1.5\ntap PopularButton\nwait 0.5\ntap HomeButton\nwait 1\n";

}

TEST(HostileServer, NoServerOrASilentOneShowsTheNoConnectionPanel)
{
    StubHttpServer silent;
    silent.on_prefix("GET", "/", [](auto const&) { return Reply::never(); });
    silent.on_prefix("POST", "/", [](auto const&) { return Reply::never(); });
    Walk none("http://127.0.0.1:1/", tour + "wait 3\n");
    Walk quiet(silent.base_url(), tour + "wait 3\n");
    EXPECT_TRUE(panel_shown(none.finish("no server")));
    EXPECT_TRUE(panel_shown(quiet.finish("silent server")));
}

TEST(HostileServer, AServerKilledMidSessionLeavesAWorkingApp)
{
    auto server = std::make_unique<StubHttpServer>();
    server->reply("GET", catalog_path, Reply::bytes(catalog(*server, 30), "application/json"));
    server->reply("GET", "/probe", 204, "");
    serve_pictures(*server, as_text(gfx::encode_jpeg(gfx::Image::filled(64, 64, 10, 10, 200)).value()), "image/jpeg");
    Walk walk(server->base_url(),
              "wait-log WallpaperPhotos\nwait 2\ntap PopularButton\nwait 1\ntap RandomButton\nwait 4\n");
    EXPECT_TRUE(walk.logged("WallpaperPhotos"));
    server.reset();
    walk.finish("server killed mid-session");
}

// Catalog replies that are no catalog: each fails quietly, the app goes on with an empty grid
// and the probe, which answers, shows no panel.
TEST(HostileServer, CatalogsThatAreNoCatalogFailQuietly)
{
    struct Case {
        char const* name;
        std::function<Reply(StubHttpServer const&)> reply;
    };
    std::vector<Case> const cases = {
        { "truncated JSON",
          [](auto const& s) {
              Reply r = Reply::bytes(catalog(s, 20).substr(0, 900), "application/json");
              r.announced_length = 5000;
              return r;
          } },
        { "HTML with 200",
          [](auto const&) { return Reply::bytes("<html><body>Welcome to our portal</body></html>", "text/html"); } },
        { "endless body",
          [](auto const&) {
              return Reply::endless_chunks(
                  R"({"ID":1,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"},)");
          } },
        { "huge catalog",
          [](auto const&) { return Reply::bytes("[" + std::string(80u << 20, ' ') + "]", "application/json"); } },
        { "many tiny elements",
          [](auto const&) {
              std::string many = "[1";
              for (int i = 0; i < 3'000'000; ++i)
                  many += ",1";
              return Reply::bytes(many + "]", "application/json");
          } },
        { "wrong types",
          [](auto const&) {
              return Reply::bytes(
                  R"([{"ID":"7","KucukUrl":1,"OrjinalUrl":null,"BegeniSayisi":1.5,"KeyA":[],"KeyB":{},"KeyC":true},)"
                  R"({"ID":2147483648,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":1,"KeyA":"","KeyB":"","KeyC":""},7,"x",null])",
                  "application/json");
          } },
        { "negative and duplicate identifiers",
          [](auto const& s) {
              std::string c = catalog(s, 6);
              std::string const twice = c.substr(1, c.size() - 2);
              std::string negative = twice;
              for (std::size_t at = 0; (at = negative.find("\"ID\":", at)) != std::string::npos; at += 6)
                  negative.insert(at + 5, "-");
              return Reply::bytes("[" + twice + "," + twice + "," + negative + "]", "application/json");
          } },
        { "redirect loop",
          [](auto const&) {
              Reply r = Reply::bytes("", "text/plain", 302);
              r.headers = { { "Location", catalog_path } };
              return r;
          } },
    };
    // Side by side: a server and a walk each.
    std::vector<std::unique_ptr<StubHttpServer>> servers;
    std::vector<std::unique_ptr<Walk>> walks;
    for (auto const& c : cases) {
        auto& server = *servers.emplace_back(std::make_unique<StubHttpServer>());
        server.reply("GET", catalog_path, c.reply(server));
        server.reply("GET", "/probe", 204, "");
        serve_pictures(server, as_text(gfx::encode_jpeg(gfx::Image::filled(64, 64, 10, 10, 200)).value()),
                       "image/jpeg");
        walks.push_back(std::make_unique<Walk>(server.base_url(), tour));
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(panel_shown(walks[i]->finish(cases[i].name))) << cases[i].name;
}

// Pictures that cannot or must not be decoded whole: each tile fails alone or shows a picture
// decoded for its size, and memory stays bounded with every thumbnail and the viewer asking.
TEST(HostileServer, PicturesThatAreTooMuchOrBrokenFailAlone)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::string type;
    } const cases[] = {
        { "decompression bomb JPEG", bomb_jpeg(), "image/jpeg" },
        { "huge valid JPEG", huge_jpeg(), "image/jpeg" },
        { "PNG with a bad CRC", bad_crc_png(), "image/png" },
    };
    std::vector<std::unique_ptr<StubHttpServer>> servers;
    std::vector<std::unique_ptr<Walk>> walks;
    for (auto const& c : cases) {
        auto& server = *servers.emplace_back(std::make_unique<StubHttpServer>());
        server.reply("GET", catalog_path, Reply::bytes(catalog(server, 24), "application/json"));
        server.reply("GET", "/probe", 204, "");
        serve_pictures(server, c.bytes, c.type);
        walks.push_back(std::make_unique<Walk>(server.base_url(), "wait 3\ntap 24\nwait 2\nkey back\nwait 1\n"));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(panel_shown(walks[i]->finish(cases[i].name))) << cases[i].name;
        EXPECT_GE(servers[i]->count("GET", "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(24).jpg"), 1u);
        EXPECT_GE(servers[i]->count("GET", "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(24).jpg"), 1u);
    }
}

}
