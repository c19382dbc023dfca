// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumora::server {

// The access log, written by a thread of its own so that a slow or stopped reader never holds
// up a request. Lines wait in a bounded queue; when it is full they are dropped and counted, and
// the count is reported on standard error ("N log lines dropped") once writing goes on.
class AccessLog {
public:
    // Lines go to `sink` when it is set, else to the descriptor `fd`, one line break after each.
    AccessLog(std::function<void(std::string_view)> sink, int fd, std::size_t capacity = 16384);
    ~AccessLog(); // writes what is queued while the descriptor takes it, then ends the thread
    AccessLog(AccessLog const&) = delete;
    AccessLog& operator=(AccessLog const&) = delete;

    void write(std::string line);
    std::uint64_t dropped() const;

private:
    void run();
    bool write_out(std::string_view text); // false when stopping and the descriptor takes nothing

    std::function<void(std::string_view)> m_sink;
    int m_fd = 1;
    std::size_t m_capacity = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_lines;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_dropped_unreported = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}
