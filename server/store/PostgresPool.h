// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/PostgresConnection.h"

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumora::server {

// Up to `size` connections, made when first needed and shared by the threads of the process.
// A connection found lost when it comes back is dropped, and with it every other one made
// before the loss (a lost connection mostly means the server restarted or the network went,
// so they are gone too): only the calls under way at the loss fail, the next ones connect anew.
// The loss is logged on standard error when first seen, and the return when a connection is made
// again, once each however many calls meet them.
class PostgresPool {
public:
    PostgresPool(std::string uri, std::vector<PreparedStatement> statements, std::size_t size);

    // A connection for the time the lease lives; empty when none can be made just now.
    class Lease {
    public:
        Lease(PostgresPool& pool, std::unique_ptr<PostgresConnection> connection, std::uint64_t generation)
            : m_pool(&pool)
            , m_connection(std::move(connection))
            , m_generation(generation)
        {
        }
        Lease(Lease&&) = default;
        ~Lease();
        explicit operator bool() const { return m_connection != nullptr; }
        PostgresConnection* operator->() const { return m_connection.get(); }
        PostgresConnection& operator*() const { return *m_connection; }

    private:
        PostgresPool* m_pool = nullptr;
        std::unique_ptr<PostgresConnection> m_connection;
        std::uint64_t m_generation = 0;
    };

    // Waits for a free connection when all `size` are in use.
    Lease acquire();
    struct Use {
        std::size_t open = 0; // idle and leased
        std::size_t idle = 0;
        std::size_t size = 0;
    };
    Use use() const;
    // The reason the last connection could not be made.
    std::string last_failure() const;

private:
    struct Idle {
        std::unique_ptr<PostgresConnection> connection;
        std::uint64_t generation = 0;
    };
    void give_back(std::unique_ptr<PostgresConnection> connection, std::uint64_t generation);
    // The loss of the database and its return are logged once each, with the cause of the loss.
    void lost(std::string const& cause);
    void reached();

    std::string const m_uri;
    std::vector<PreparedStatement> const m_statements;
    std::size_t const m_size = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<Idle> m_idle;
    std::size_t m_open = 0;         // idle and leased
    std::uint64_t m_generation = 0; // moves each time a connection is found lost
    std::string m_last_failure;
    bool m_lost = false;
};

}
