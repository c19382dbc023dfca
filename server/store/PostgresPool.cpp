#include "server/store/PostgresPool.h"

namespace lumora::server {

PostgresPool::PostgresPool(std::string uri, std::vector<PreparedStatement> statements, std::size_t size)
    : m_uri(std::move(uri)), m_statements(std::move(statements)), m_size(size < 1 ? 1 : size)
{
}

PostgresPool::Lease::~Lease()
{
    if (m_pool != nullptr && m_connection != nullptr) {
        m_pool->give_back(std::move(m_connection));
    }
}

PostgresPool::Lease PostgresPool::acquire()
{
    {
        std::unique_lock lock(m_mutex);
        m_returned.wait(lock, [this] { return !m_idle.empty() || m_open < m_size; });
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++m_open;
    }
    // Connecting takes a round trip or more: done outside the lock.
    std::string why;
    auto connection = PostgresConnection::connect(m_uri, m_statements, why);
    if (connection == nullptr) {
        std::lock_guard lock(m_mutex);
        --m_open;
        m_last_failure = why;
        m_returned.notify_one();
    }
    return Lease(*this, std::move(connection));
}

void PostgresPool::give_back(std::unique_ptr<PostgresConnection> connection)
{
    bool const usable = connection->usable();
    if (!usable) {
        connection.reset();
    }
    std::lock_guard lock(m_mutex);
    if (usable) {
        m_idle.push_back(std::move(connection));
    } else {
        --m_open;
    }
    m_returned.notify_one();
}

std::string PostgresPool::last_failure() const
{
    std::lock_guard lock(m_mutex);
    return m_last_failure;
}

}
