// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/AccessLog.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <chrono>
#include <cstdio>

namespace lumora::server {

namespace {

constexpr int k_poll_ms = 100;
// Once woken, the writer gathers lines for this long (or until this many wait) before it writes:
// under load that is one wake-up and one write per batch instead of one per request.
constexpr auto k_gather = std::chrono::milliseconds(5);
constexpr std::size_t k_batch = 512;

}

AccessLog::AccessLog(std::function<void(std::string_view)> sink, int fd, std::size_t capacity)
    : m_sink(std::move(sink))
    , m_fd(fd)
    , m_capacity(capacity)
    , m_thread([this] { run(); })
{
}

AccessLog::~AccessLog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void AccessLog::write(std::string line)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_lines.size() >= m_capacity) {
            ++m_dropped;
            ++m_dropped_unreported;
            return;
        }
        wake = m_lines.empty();
        m_lines.push_back(std::move(line));
        wake = wake || m_lines.size() == k_batch;
    }
    if (wake) {
        m_wake.notify_one();
    }
}

std::uint64_t AccessLog::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

bool AccessLog::write_out(std::string_view text)
{
    // The descriptor stays as it is (it may be shared with other programs): the thread waits in
    // short polls until it can take a piece no larger than the pipe's atomic size, so a write
    // never blocks and a stop is noticed even when the reader has gone quiet for good.
    while (!text.empty()) {
        pollfd wait { m_fd, POLLOUT, 0 };
        int const ready = ::poll(&wait, 1, k_poll_ms);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                return false;
            }
            continue;
        }
        if (wait.revents & (POLLERR | POLLNVAL)) {
            return false; // the reader is gone: nothing more can be written
        }
        auto const n = ::write(m_fd, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
    }
    return true;
}

void AccessLog::run()
{
    std::deque<std::string> batch;
    std::string text;
    for (;;) {
        std::uint64_t dropped = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_lines.empty(); });
            m_wake.wait_for(lock, k_gather, [&] { return m_stopping || m_lines.size() >= k_batch; });
            if (m_lines.empty()) {
                break;
            }
            batch.swap(m_lines);
            dropped = std::exchange(m_dropped_unreported, 0);
        }
        if (dropped > 0) {
            std::fprintf(stderr, "lumora-server: %llu log lines dropped\n", static_cast<unsigned long long>(dropped));
        }
        if (m_sink) {
            for (auto const& line : batch) {
                m_sink(line);
            }
        } else {
            text.clear();
            for (auto const& line : batch) {
                text += line;
                text += '\n';
            }
            if (!write_out(text)) {
                std::lock_guard lock(m_mutex);
                if (m_stopping) {
                    m_dropped_unreported += batch.size();
                    break;
                }
            }
        }
        batch.clear();
    }
    std::uint64_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_dropped_unreported + m_lines.size();
    }
    if (dropped > 0) {
        std::fprintf(stderr, "lumora-server: %llu log lines dropped\n", static_cast<unsigned long long>(dropped));
    }
}

}
