// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora::testing {

// lumora-server from the build folder, started the one way every test starts it:
//
//     int status = ServerProcess::seed(root, db, 60, dir / "seed.log");  // runs to its end
//     ServerProcess::Options options;
//     options.root = root;
//     options.db = db;
//     std::string why;
//     auto server = ServerProcess::serve(options, why);
//     ASSERT_TRUE(server) << why;
//     app.settings().server = server->url();                            // "http://127.0.0.1:PORT/"
//
// `serve` listens on 127.0.0.1 and a free port and learns the port from the line the server
// writes on standard error; its access log (standard output) goes to a file. The server is
// stopped (SIGTERM, then waited for) by stop() or when the object goes. The environment's
// maintainer token never stands in for a missing token file.
class ServerProcess {
public:
    struct Options {
        std::filesystem::path root;
        std::filesystem::path db;
        std::filesystem::path token_file; // empty: no token, keyword changes are refused
        std::filesystem::path access_log; // empty: discarded
        std::vector<std::string> extra_args;
    };

    static std::filesystem::path binary();

    // `lumora-server seed` of a collection "Lumora" with that many pictures; its output goes to
    // `log`. The exit status, or -1 when it could not run or was killed. Without `originals` the
    // pictures are drawn at the sets' size and keep no 4K originals: many times quicker.
    static int seed(std::filesystem::path const& root, std::filesystem::path const& db, int pictures,
                    std::filesystem::path const& log, bool originals = true);

    static std::optional<ServerProcess> serve(Options const& options, std::string& why_not,
                                              std::chrono::seconds limit = std::chrono::seconds(15));

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT/".
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    pid_t pid() const { return m_child.pid(); }
    // Stops the server; every access-log line is written once it returns.
    void stop() { m_child.stop(); }

private:
    ServerProcess(ChildProcess child, int port) : m_child(std::move(child)), m_port(port) { }

    ChildProcess m_child;
    int m_port = 0;
};

}
