// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/FileWorker.h"

#include <system_error>

namespace lumora::store {

// Runs posted jobs one by one on a thread started by the first post(), and keeps their completions
// until take_finished() or flush() runs them on the caller's thread. m_mutex guards both queues
// and the busy and stopping flags, and is released while a job or a completion runs. The
// destructor sets m_stopping, wakes run() and joins it; run() returns only once the queue is
// empty.
FileWorker::~FileWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool FileWorker::start_thread()
{
    if (m_thread.joinable())
        return true;
    if (m_no_thread)
        return false;
    try {
        m_thread = std::thread([this] { run(); });
        return true;
    } catch (std::system_error const&) {
        // Remembered, so later jobs run inline without another try; as no thread ever ran, their
        // order still holds.
        m_no_thread = true;
        return false;
    }
}

void FileWorker::post(Job job)
{
    std::unique_lock lock(m_mutex);
    if (!start_thread()) {
        lock.unlock();
        Completion done = job();
        lock.lock();
        if (done)
            m_finished.push_back(std::move(done));
        return;
    }
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_wake.notify_one();
}

void FileWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and every job is done
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        Completion done = job();
        // Destroys what the job captured before m_busy is cleared, so flush() cannot return while
        // the captures are still alive.
        job = nullptr;
        lock.lock();
        m_busy = false;
        if (done)
            m_finished.push_back(std::move(done));
        if (m_jobs.empty())
            m_drained.notify_all();
    }
}

void FileWorker::take_finished()
{
    std::deque<Completion> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    // A completion may hand over new work: the lock is not held while it runs.
    for (auto& done : finished)
        done();
}

void FileWorker::flush()
{
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough: the last job leaves it before it runs, and m_busy covers
        // that time.
        m_drained.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }
    take_finished();
}

bool FileWorker::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && !m_busy && m_finished.empty();
}

}
