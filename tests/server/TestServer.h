// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/Router.h"
#include "server/http/Server.h"
#include "BackendTest.h"
#include "server/store/SqliteStore.h"
#include "support/TempDir.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora::server::testing {

// The real server on 127.0.0.1 and a free port, on its own threads, over a small collection
// "Lumora" in a fresh folder: a store with a few pictures, their files, symbols and
// OtherGames.txt below root/, and secret.txt beside root/ (outside it) with symbolic links
// root/escape.txt and the symbol Out.jpg pointing at it; the symbol Link.jpg links to Sea.jpg.
// The store is a SQLite file in the folder or a fresh database of the test program's
// PostgreSQL. Stopped and joined when it goes.
class TestServer {
public:
    static constexpr char const* token = "maintainer-secret";
    static constexpr char const* secret = "TOP-SECRET-OUTSIDE-THE-ROOT";

    explicit TestServer(ServerOptions options = {}, std::string maintainer_token = token,
                        Backend backend = current_backend(), SizedPictureOptions sized = {});
    ~TestServer();

    std::uint16_t port() const { return m_server->port(); }
    std::filesystem::path root() const { return m_dir / "root"; }
    std::filesystem::path const& folder() const { return m_dir.path(); }
    CatalogStore& store() { return *m_store; }
    // What `--db` of lumora-server takes to open the same store.
    std::string const& db() const { return m_db; }
    // The PostgreSQL database's name; "" on SQLite.
    std::string const& database() const { return m_database; }
    // The SQLite store itself, for tests of SQLite alone.
    SqliteStore& sqlite() { return *m_sqlite; }
    PictureSet const& phone() const { return m_phone; }
    PictureSet const& tablet() const { return m_tablet; }

    // Stops the server and waits until every connection has ended (and logged its requests).
    void stop();
    // Asks the server to stop and returns at once; stop() then waits for it.
    void begin_stop() { m_server->stop(); }

    std::vector<std::string> log_lines() const;
    // The bytes of a file below root/.
    std::string file(std::string const& relative) const;

private:
    lumora::testing::TempDir m_dir;
    std::string m_db;
    std::string m_database;
    std::unique_ptr<CatalogStore> m_store;
    SqliteStore* m_sqlite = nullptr; // m_store when it is SQLite
    PictureSet m_phone;
    PictureSet m_tablet;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
    bool m_stopped = false;
    mutable std::mutex m_log_mutex;
    std::vector<std::string> m_log;
};

}
