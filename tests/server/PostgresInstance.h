// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace lumora::server::testing {

// A PostgreSQL server of the test program's own: initdb into a fresh folder under /tmp, started
// with pg_ctl on a free port of 127.0.0.1 with its Unix socket in that folder, and stopped and
// removed when the program ends. As root it runs as user "nobody" (initdb refuses root). One
// per test program, shared by its tests; each test takes a fresh database.
class PostgresInstance {
public:
    // The running instance, started on first use; null when PostgreSQL is missing or does not
    // start, and then `why` says why.
    static PostgresInstance* shared(std::string* why = nullptr);
    // An instance of the caller's own, for a test that stops and starts it; null as above.
    static std::unique_ptr<PostgresInstance> own(std::string* why = nullptr);
    ~PostgresInstance();

    // Stops the server (its clients lose their connections) and starts it again on the same port.
    bool halt();
    bool resume();

    std::uint16_t port() const { return m_port; }
    // A new, empty database and its connection URI.
    std::string fresh_database();
    std::string uri(std::string const& database) const;
    // Ends every session on `database` but the caller's own: what a restart of the server or a
    // network fault does to the clients' connections.
    void drop_connections(std::string const& database);
    // Runs one SQL command of the test's on `database`; false on failure.
    bool execute(std::string const& database, std::string const& sql);
    // The first column of the first row of a query, "" when there is none.
    std::string query_value(std::string const& database, std::string const& sql);
    // How many times the server's log says `text` so far (a test compares before and after).
    std::size_t times_logged(std::string const& text) const;

private:
    PostgresInstance() = default;
    bool start(std::string& why);
    void stop();

    std::filesystem::path m_bin;
    std::filesystem::path m_dir;
    std::uint16_t m_port = 0;
    int m_next_database = 0;
    bool m_running = false;
};

}
