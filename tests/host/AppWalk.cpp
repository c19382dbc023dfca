// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "AppWalk.h"

#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

#include <fstream>
#include <regex>
#include <thread>

namespace lumora::host::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Stands up what a scripted walk needs (a seeded server, perhaps an X server and openbox), then
// runs the built program against it with every folder inside one temporary directory. A server has
// to be up before the app, a command or a fetch, since the code behind them reads m_server
// unchecked. start() builds the environment and keeps it in m_env, which command() hands on, so a
// command run beside the app sees the same folders and display. The X server is chosen once and
// shared by later walks. Changes to the store end by polling the served catalog until they show.
fs::path const binaries = LUMORA_BINARY_DIR;
}

bool AppWalk::serve(int pictures, std::string& why)
{
    if (lumora::testing::ServerProcess::seed(root(), db(), pictures, m_dir / "seed.log", false) != 0) {
        why = "seed failed: " + m_dir.read("seed.log");
        return false;
    }
    lumora::testing::ServerProcess::Options serve;
    serve.root = root();
    serve.db = db();
    serve.access_log = m_dir / "server.log";
    auto server = lumora::testing::ServerProcess::serve(serve, why);
    if (!server)
        return false;
    // Reached only with a running server, so a false return leaves m_server as it was.
    m_server.emplace(std::move(*server));
    return true;
}

bool AppWalk::serve_with_token(fs::path const& token_file, std::string& why)
{
    // The old server is let go before its successor opens the same store and log. A false return
    // therefore leaves m_server empty, and nothing that needs a server may be called after it.
    m_server.reset();
    lumora::testing::ServerProcess::Options serve;
    serve.root = root();
    serve.db = db();
    serve.access_log = m_dir / "server.log";
    serve.token_file = token_file;
    auto server = lumora::testing::ServerProcess::serve(serve, why);
    if (!server)
        return false;
    m_server.emplace(std::move(*server));
    return true;
}

bool AppWalk::windowed()
{
    // The question is settled once: a failed attempt is not repeated, so later walks stay headless
    // too.
    if (!m_asked_for_window) {
        m_asked_for_window = true;
        std::string why;
        auto xvfb = start_xvfb(m_display, why, m_dir / "xvfb.log");
        if (xvfb)
            m_xvfb.emplace(std::move(*xvfb));
        else
            std::cout << "[ note ] no X server could start (" << why << "); the walk runs headless\n";
    }
    return m_xvfb.has_value();
}

bool AppWalk::windowed_with_manager(int width, int height, std::string& why)
{
    // start() calls windowed(), so this method has to come before the first walk as well as before
    // any direct windowed() call.
    if (m_asked_for_window) {
        why = "the X server was chosen already";
        return false;
    }
    m_asked_for_window = true;
    auto xvfb = start_xvfb_sized(m_display, why, m_dir / "xvfb.log", width, height);
    if (!xvfb)
        return false;
    m_xvfb.emplace(std::move(*xvfb));
    fs::path program;
    char const* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The bound is <= and a missing colon counts as the end of the text, so the last folder is
    // tried too. With "/a:/b" the first round takes 0 to 2, the second 3 to 5, and at = 6 ends the
    // loop. An empty entry gives plain "openbox", looked up in the current folder.
    for (std::size_t at = 0; at <= folders.size() && program.empty();) {
        std::size_t end = std::min(folders.find(':', at), folders.size());
        fs::path candidate = fs::path(folders.substr(at, end - at)) / "openbox";
        std::error_code error;
        // X_OK also holds for a folder that may be entered, hence the second test.
        if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, error))
            program = candidate;
        at = end + 1;
    }
    if (program.empty()) {
        why = "openbox is not installed";
        return false;
    }
    ChildProcess::Options options;
    options.argv = { program.string() };
    options.env = { { "DISPLAY", m_display }, { "HOME", (m_dir / "home").string() } };
    options.output_file = m_dir / "openbox.log";
    auto manager = ChildProcess::start(options, why);
    if (!manager)
        return false;
    m_window_manager.emplace(std::move(*manager));
    // Openbox takes the screen within moments; a window made before that is framed when it does,
    // which the app handles too. The wait only makes the walk like a session's.
    std::this_thread::sleep_for(1s);
    // A zero wait only asks whether the process has ended already.
    if (m_window_manager->wait(0ms)) {
        why = "openbox ended at once: " + m_dir.read("openbox.log");
        return false;
    }
    return true;
}

// Shared by start() and command(), so both work on the same data and cache. The server's url ends
// in a slash, which is why "probe" is appended bare.
std::vector<std::string> AppWalk::app_arguments() const
{
    std::string url = m_server->url();
    return { "--server",    url,
             "--probe",     url + "probe",
             "--data-dir",  data().string(),
             "--cache-dir", (m_dir / "cache").string() };
}

std::optional<ChildProcess> AppWalk::start(std::string const& script, std::vector<std::string> const& extra)
{
    // The script and app.log have fixed names, so two apps started from one AppWalk at the same
    // time would share them.
    auto script_file = m_dir.write("walk.script", script);
    ChildProcess::Options options;
    options.argv = { (binaries / "lumora").string() };
    for (auto const& a : app_arguments())
        options.argv.push_back(a);
    options.argv.push_back("--script");
    options.argv.push_back(script_file.string());
    for (auto const& a : extra)
        options.argv.push_back(a);
    // Assigned afresh for each start, so an override erased between two walks leaves no trace in
    // the second.
    m_env = { { "HOME", (m_dir / "home").string() },
              { "XDG_CONFIG_HOME", (m_dir / "config").string() },
              { "XDG_DATA_HOME", (m_dir / "xdg-data").string() },
              { "XDG_CACHE_HOME", (m_dir / "xdg-cache").string() },
              { "XDG_STATE_HOME", (m_dir / "xdg-state").string() },
              { "XDG_RUNTIME_DIR", (m_dir / "runtime").string() },
              { "SDL_AUDIODRIVER", "dummy" } };
    std::error_code made;
    fs::create_directories(m_dir / "runtime", made);
    fs::create_directories(m_dir / "home", made);
    // Keeps the session the tests run in out of the walk: with WAYLAND_DISPLAY set, SDL could open
    // the window on the real desktop instead of on m_display.
    options.unset_env = { "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS" };
    if (windowed()) {
        m_env["DISPLAY"] = m_display;
        // The X11, GL and D-Bus libraries SDL loads for a window keep allocations past exit.
        char const* asan = std::getenv("ASAN_OPTIONS");
        // Options already set are kept and ours goes last, where it wins: "abort_on_error=1"
        // becomes "abort_on_error=1:detect_leaks=0". Headless walks keep their leak check.
        m_env["ASAN_OPTIONS"] = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    } else {
        options.argv.push_back("--headless");
        options.unset_env.push_back("DISPLAY");
    }
    // Applied last, so an override beats any value set above. It lands in m_env and reaches later
    // commands too, but one changed after this start waits for the next.
    for (auto const& [name, value] : env_overrides)
        m_env[name] = value;
    options.env = m_env;
    options.output_file = m_dir / "app.log";
    std::string error;
    auto child = ChildProcess::start(options, error);
    if (!child)
        ADD_FAILURE() << error;
    return child;
}

// -1 stands both for an app that could not start and for one still running at the limit.
int AppWalk::run(std::string const& script, std::vector<std::string> const& extra, std::chrono::seconds limit)
{
    auto app = start(script, extra);
    if (!app)
        return -1;
    auto status = app->wait(limit);
    return status ? *status : -1;
}

int AppWalk::command(std::vector<std::string> const& arguments, fs::path const& log)
{
    ChildProcess::Options options;
    options.argv = { (binaries / "lumora").string() };
    for (auto const& a : arguments)
        options.argv.push_back(a);
    for (auto const& a : app_arguments())
        options.argv.push_back(a);
    // The environment of the latest start(); before the first one it is empty.
    options.env = m_env;
    options.output_file = log;
    std::string error;
    auto child = ChildProcess::start(options, error);
    if (!child) {
        ADD_FAILURE() << error;
        return -1;
    }
    auto status = child->wait(60s);
    return status ? *status : -1;
}

// Tells only that the file exists, not that its writer has finished. An error while looking counts
// as not there yet.
bool AppWalk::wait_for_file(fs::path const& file, std::chrono::seconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    std::error_code error;
    while (!fs::exists(file, error)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string AppWalk::fetch(std::string const& path) const
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The body is read until the server closes, so "Connection: close" is needed: a connection
        // kept alive would hold the read loop. The path comes without its leading slash.
        std::string request = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    auto body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

bool AppWalk::reseed(int pictures, std::string& why)
{
    if (lumora::testing::ServerProcess::seed(root(), db(), pictures, m_dir / "seed.log", false) != 0) {
        why = "seed failed: " + m_dir.read("seed.log");
        return false;
    }
    // The highest identifier equals the number of pictures. The comma keeps 30 from matching 300.
    // A catalog that already lists that picture passes at once, so the wait means something only
    // when the collection grows.
    return served("\"ID\":" + std::to_string(pictures) + ",", why);
}

bool AppWalk::change_store(std::string const& sql, std::string const& marker, std::string& why)
{
    sqlite3* db = nullptr;
    bool done = sqlite3_open(this->db().c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    // The server has the same store open, so a lock is waited for up to 5 s. The chain stops at
    // the first failure, and `error` stays null unless sqlite3_exec set it; the message then comes
    // from the handle, which must still be open.
    done = done && sqlite3_busy_timeout(db, 5000) == SQLITE_OK
        && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!done)
        why = std::string("SQL failed: ") + (error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    // A failed open usually leaves a handle as well, so it is closed on both paths.
    sqlite3_close(db);
    return done && served(marker, why);
}

bool AppWalk::served(std::string const& last, std::string& why)
{
    // The server reads a changed set again within a second or so.
    auto until = std::chrono::steady_clock::now() + 20s;
    // A failed fetch gives an empty text, which counts as not yet served and is tried again.
    while (fetch("WallpaperPhotos/LumoraPhotos/Phone.json").find(last) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) {
            why = "the server's catalog did not take in the new pictures";
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

}
