// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::testing {

// lumora-server from the build folder on 127.0.0.1 (a free port), serving a fresh copy of a
// seeded sample collection of 60 pictures. The collection is drawn once per test program; each
// server gets its own copy of the store, so edits never reach another test.
//
//     CatalogServer server("s3cret");            // keyword changes need "Bearer s3cret"
//     ASSERT_TRUE(server.running()) << server.error();
//     app.settings().server = server.url();
//     ...
//     server.stop();                              // every access-log line is written now
//     EXPECT_EQ(server.count("POST /Sorgular/KeyB.php"), 0u);
//
// With no token (std::nullopt) the server is started without a token file, so it refuses every
// keyword change. It is stopped (SIGTERM, then waited for) by stop() or the destructor.
class CatalogServer {
public:
    explicit CatalogServer(std::optional<std::string> token);
    ~CatalogServer();
    CatalogServer(CatalogServer const&) = delete;
    CatalogServer& operator=(CatalogServer const&) = delete;

    bool running() const { return m_server.has_value(); }
    std::string const& error() const { return m_error; }
    // "http://127.0.0.1:PORT/".
    std::string const& url() const { return m_url; }
    void stop();

    // The access log, a line per request: "METHOD TARGET STATUS BYTES MILLISECONDS".
    std::vector<std::string> access_log() const;
    // Access-log lines that start with this text ("POST /Sorgular/KeyB.php").
    std::size_t count(std::string_view start) const;

    static std::filesystem::path binary();

private:
    void start(std::optional<std::string> const& token);

    TempDir m_dir;
    std::optional<ServerProcess> m_server;
    std::string m_url;
    std::string m_error;
};

}
