// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The real program walked by a script, as a person uses it: lumora-server on loopback with a seeded
// collection, the app in an X window under Xvfb (the software renderer where no X server starts),
// its own data and cache folders. A test writes the walk, starts it, may act beside the running app
// (a command, a change on the server) and reads the dumps and screenshots the walk left.
#include "ChildProcess.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TreeDump.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumora::host::testing {

using lumora::testing::active_children;
using lumora::testing::DumpNode;
using lumora::testing::find_active;
using lumora::testing::read_dump;

class AppWalk {
public:
    explicit AppWalk(lumora::testing::TempDir& dir) : m_dir(dir) { }

    // Seeds a collection of that many pictures (without 4K originals, which these walks never open:
    // many times quicker, which matters under the sanitizers) and serves it; false with the reason
    // in `why`.
    bool serve(int pictures, std::string& why);
    // Serves again, with keyword changes allowed for the token in that file.
    bool serve_with_token(std::filesystem::path const& token_file, std::string& why);
    lumora::testing::ServerProcess& server() { return *m_server; }
    std::filesystem::path root() const { return m_dir / "root"; }
    std::filesystem::path db() const { return m_dir / "lumora.sqlite"; }
    std::filesystem::path data() const { return m_dir / "data"; }

    // An X server for the window (none: the walk runs headless). Kept for every later walk.
    bool windowed();
    // An X server of that size with openbox managing its windows, for every later walk; false (the
    // walk would run without either) when Xvfb or openbox cannot start.
    bool windowed_with_manager(int width, int height, std::string& why);

    // Set on top of the walk's environment (PATH without a desktop's programs, for one).
    std::map<std::string, std::string> env_overrides;

    // Starts the app with the script and flags beyond the usual ones; its output goes to app.log.
    std::optional<ChildProcess> start(std::string const& script, std::vector<std::string> const& extra = {});
    // Runs a walk to its end: the app's exit status, or -1 when it did not end in time.
    int run(std::string const& script, std::vector<std::string> const& extra = {},
            std::chrono::seconds limit = std::chrono::seconds(120));
    // `lumora` run as a command (favourites, rotate) with the app's folders and server.
    int command(std::vector<std::string> const& arguments, std::filesystem::path const& log);
    std::string log() const { return m_dir.read("app.log"); }
    std::map<std::string, std::string> const& environment() const { return m_env; }
    std::string const& display() const { return m_display; }

    // The body of a GET of that path on the server ("" when it failed): to see what it serves now.
    std::string fetch(std::string const& path) const;
    // Seeds the collection again with that many pictures and waits until the server's catalog has
    // taken them in.
    bool reseed(int pictures, std::string& why);

    // Runs SQL on the server's store (as a maintainer would), then waits until the catalog it
    // serves holds `marker`.
    bool change_store(std::string const& sql, std::string const& marker, std::string& why);

    // Waits until the file exists (a dump the walk writes to say it got there).
    static bool wait_for_file(std::filesystem::path const& file, std::chrono::seconds limit);

private:
    std::vector<std::string> app_arguments() const;
    bool served(std::string const& marker, std::string& why);

    lumora::testing::TempDir& m_dir;
    std::optional<lumora::testing::ServerProcess> m_server;
    std::optional<ChildProcess> m_xvfb;
    std::optional<ChildProcess> m_window_manager; // after the X server: it goes first
    bool m_asked_for_window = false;
    std::string m_display;
    std::map<std::string, std::string> m_env;
};

}
