// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/DecodePool.h"

#include "platform/gfx/Codec.h"

#include <algorithm>
#include <new>
#include <span>

namespace lumora::net {

// Runs image decoding on worker threads between two queues, m_jobs and m_finished, which share
// m_mutex with m_stopping. A worker sleeps on m_wanted, takes the oldest job, decodes it without
// the lock, stores the result and calls the wake function. At least one worker starts even when 0
// are asked for. Results arrive in the order decoding ends, not in the order of submission, so the
// id is what ties them to a request.
DecodePool::DecodePool(unsigned workers, std::function<void()> wake) : m_wake(std::move(wake))
{
    for (unsigned i = 0; i < std::max(1u, workers); ++i)
        m_threads.emplace_back([this] { work(); });
}

DecodePool::~DecodePool()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker that has just found nothing to do cannot miss the
        // notification before it sleeps.
        m_stopping = true;
        m_jobs.clear();
    }
    m_wanted.notify_all();
    // A job being decoded is waited for, and a worker may still call m_wake until its join
    // returns, so whatever that function uses must outlive the pool.
    for (auto& t : m_threads)
        t.join();
}

void DecodePool::submit(std::uint64_t id, std::string bytes, std::string label, gfx::Fit fit)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job { id, std::move(bytes), std::move(label), fit });
    }
    m_wanted.notify_one();
}

void DecodePool::cancel(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_jobs, [id](Job const& job) { return job.id == id; });
}

std::vector<DecodePool::Finished> DecodePool::take_finished()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

// A picture that needs more memory than there is fails alone; the pool and the app go on.
DecodePool::Finished DecodePool::decode(Job job)
{
    Finished finished { job.id, nullptr, {} };
    try {
        auto const* data = reinterpret_cast<std::uint8_t const*>(job.bytes.data());
        auto decoded = gfx::decode_image(std::span<std::uint8_t const>(data, job.bytes.size()), job.fit);
        // Swapping with an empty string frees the compressed bytes before the texture is made;
        // clear() could keep the memory.
        std::string().swap(job.bytes);
        if (decoded.ok() && !decoded.value().empty())
            finished.texture = gfx::make_texture(std::move(decoded.value()), true, std::move(job.label));
        else
            finished.error
                = std::string("not a picture (") + (decoded.ok() ? "empty" : gfx::to_string(decoded.error())) + ")";
    } catch (std::bad_alloc const&) {
        finished.texture = nullptr;
        finished.error = "out of memory for the picture";
    }
    return finished;
}

void DecodePool::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wanted.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Finished finished = decode(std::move(job));
        {
            std::lock_guard lock(m_mutex);
            // Shutdown may have begun during the decode; the result is then dropped and nobody is
            // woken.
            if (m_stopping)
                return;
            m_finished.push_back(std::move(finished));
        }
        // Called after the lock is released, so the function may itself call take_finished()
        // without deadlock.
        m_wake();
    }
}

}
