// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/fit/RenderQueue.h"

#include <algorithm>

namespace lumora::server {

// Runs jobs on a fixed set of threads, at least one, that share a locked deque. try_submit appends
// a job and wakes one thread, which takes the oldest in work; the destructor sets the stop flag,
// wakes them all and joins them.
RenderQueue::RenderQueue(int threads, std::size_t most_waiting) : m_most_waiting(most_waiting)
{
    for (int i = 0; i < std::max(1, threads); ++i) {
        m_threads.emplace_back([this] { work(); });
    }
}

RenderQueue::~RenderQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

bool RenderQueue::try_submit(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting.size() >= m_most_waiting) {
            return false;
        }
        m_waiting.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void RenderQueue::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            // Empty here means stopping, since the wait ends only for a stop or a job; queued jobs
            // are therefore taken first.
            if (m_waiting.empty()) {
                return;
            }
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // Run outside the lock, so others can submit and take jobs meanwhile.
        job();
    }
}

}
