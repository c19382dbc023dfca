// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lumora::store {

// File work done on a thread of its own, one job after another in the order it was handed over, so
// the thread that owns it never waits for the disk: creating, syncing and renaming a file takes
// milliseconds on a busy disk, tens of them under load. A job runs on the worker and returns what is
// to happen afterwards on the owner's thread (its completion, or nothing); the owner runs the
// completions of the finished jobs, in order, when it calls take_finished().
//
// A job must not throw, and shares nothing with the owner but what it captured by value. Destroying
// the worker finishes every job handed over (so a run that ends keeps what it wrote), runs no
// completion, and joins the thread. When no thread can be started the jobs run at once, on the
// calling thread, and their completions wait for take_finished() as usual.
class FileWorker {
public:
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    FileWorker() = default;
    ~FileWorker();
    FileWorker(FileWorker const&) = delete;
    FileWorker& operator=(FileWorker const&) = delete;

    void post(Job job);
    // Runs the completions of the jobs finished so far, oldest first, on the calling thread.
    void take_finished();
    // Waits until every job handed over is done, then takes their completions.
    void flush();
    bool idle() const;

private:
    void run();
    bool start_thread();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Job> m_jobs;
    std::deque<Completion> m_finished;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_no_thread = false;
    std::thread m_thread;
};

}
