// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::server {

// Renders run on a few threads of their own; the ones waiting for a thread are bounded too, so
// that no client can take the processors by asking for many sizes at once: a job that finds the
// queue full is refused at once and its asker is told to come back. The destructor runs what is
// queued, then ends the threads.
class RenderQueue {
public:
    RenderQueue(int threads, std::size_t most_waiting);
    ~RenderQueue();

    RenderQueue(RenderQueue const&) = delete;
    RenderQueue& operator=(RenderQueue const&) = delete;

    // False when `most_waiting` jobs wait already (then the job is dropped unrun).
    bool try_submit(std::function<void()> job);

private:
    void work();

    std::size_t m_most_waiting = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_waiting;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}
