// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/PostgresPool.h"

#include <algorithm>
#include <cstdio>

namespace lumora::server {

// Lends connections to threads, reusing an idle one before making another. A lease hands its
// connection back when it ends, and a loss found there moves the generation, which retires
// connections made earlier. One mutex guards the counts, the idle list and the log state. A size
// of 0 becomes 1, since acquire() would otherwise wait forever.
PostgresPool::PostgresPool(std::string uri, std::vector<PreparedStatement> statements, std::size_t size)
    : m_uri(std::move(uri))
    , m_statements(std::move(statements))
    , m_size(size < 1 ? 1 : size)
{
}

PostgresPool::Lease::~Lease()
{
    // A moved-from lease keeps its pool pointer but holds no connection, so only the last holder
    // gives back.
    if (m_pool != nullptr && m_connection != nullptr) {
        m_pool->give_back(std::move(m_connection), m_generation);
    }
}

PostgresPool::Lease PostgresPool::acquire()
{
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(m_mutex);
        m_returned.wait(lock, [this] { return !m_idle.empty() || m_open < m_size; });
        if (!m_idle.empty()) {
            auto idle = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(idle.connection), idle.generation);
        }
        // Counted before the lock is released, so threads connecting at the same time cannot
        // exceed m_size together.
        ++m_open;
        generation = m_generation;
    }
    // Connecting takes a round trip or more: done outside the lock.
    std::string why;
    auto connection = PostgresConnection::connect(m_uri, m_statements, why);
    if (connection == nullptr) {
        std::lock_guard lock(m_mutex);
        // Frees the place taken above; otherwise failed attempts would use up the pool and
        // acquire() would block.
        --m_open;
        m_last_failure = why;
        m_returned.notify_one();
        lost(why);
    } else {
        std::lock_guard lock(m_mutex);
        reached();
    }
    return Lease(*this, std::move(connection), generation);
}

void PostgresPool::give_back(std::unique_ptr<PostgresConnection> connection, std::uint64_t generation)
{
    std::vector<Idle> dropped; // closed outside the lock
    std::lock_guard lock(m_mutex);
    if (!connection->usable()) {
        if (generation >= m_generation) { // not one of those made before a loss already seen
            lost(connection->loss_cause());
        }
        // With m_generation at 3, the first lost connection of generation 3 moves it to 4; a
        // second one leaves it at 4.
        m_generation = std::max(m_generation, generation + 1);
    }
    // A connection that still works is dropped too if it was made before a known loss.
    if (generation < m_generation) {
        connection.reset();
        --m_open;
        for (auto& idle : m_idle) {
            dropped.push_back(std::move(idle));
            --m_open;
        }
        m_idle.clear();
    } else {
        m_idle.push_back(Idle { std::move(connection), generation });
    }
    // A loss can free several places at once, so every waiter checks again.
    m_returned.notify_all();
}

void PostgresPool::lost(std::string const& cause)
{
    if (m_lost) {
        return;
    }
    m_lost = true;
    std::string text = cause;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (auto& c : text) {
        c = c == '\n' ? ' ' : c;
    }
    std::fprintf(stderr, "lumora-server: lost the database: %s\n", text.empty() ? "no reason given" : text.c_str());
}

void PostgresPool::reached()
{
    if (m_lost) {
        m_lost = false;
        std::fprintf(stderr, "lumora-server: the database is back\n");
    }
}

PostgresPool::Use PostgresPool::use() const
{
    std::lock_guard lock(m_mutex);
    return Use { m_open, m_idle.size(), m_size };
}

std::string PostgresPool::last_failure() const
{
    std::lock_guard lock(m_mutex);
    return m_last_failure;
}

}
