#pragma once

#include "server/store/PostgresConnection.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumora::server {

// Up to `size` connections, made when first needed and shared by the threads of the process.
// A connection found lost when it comes back is dropped, so the next caller gets a new one.
class PostgresPool {
public:
    PostgresPool(std::string uri, std::vector<PreparedStatement> statements, std::size_t size);

    // A connection for the time the lease lives; empty when none can be made just now.
    class Lease {
    public:
        Lease(PostgresPool& pool, std::unique_ptr<PostgresConnection> connection)
            : m_pool(&pool), m_connection(std::move(connection)) { }
        Lease(Lease&&) = default;
        ~Lease();
        explicit operator bool() const { return m_connection != nullptr; }
        PostgresConnection* operator->() const { return m_connection.get(); }
        PostgresConnection& operator*() const { return *m_connection; }

    private:
        PostgresPool* m_pool = nullptr;
        std::unique_ptr<PostgresConnection> m_connection;
    };

    // Waits for a free connection when all `size` are in use.
    Lease acquire();
    // The reason the last connection could not be made.
    std::string last_failure() const;

private:
    void give_back(std::unique_ptr<PostgresConnection> connection);

    std::string const m_uri;
    std::vector<PreparedStatement> const m_statements;
    std::size_t const m_size = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<PostgresConnection>> m_idle;
    std::size_t m_open = 0;  // idle and leased
    std::string m_last_failure;
};

}
