// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace lumora {

// One piece of work run on a thread of its own, so a long computation never holds up the UI
// thread. The owner looks at done() on its own thread (a routine waits for it with wait_until);
// once it is true, everything the work wrote is visible there. Dropping the job before it is done
// does not wait: the work finishes on its own and whatever it shares with the owner must be kept
// alive by the work itself (a shared_ptr captured in it).
//
// The work must not throw. When no thread can be started it runs at once, on the calling thread.
class BackgroundJob {
public:
    explicit BackgroundJob(std::function<void()> work);
    ~BackgroundJob() = default;
    BackgroundJob(BackgroundJob const&) = delete;
    BackgroundJob& operator=(BackgroundJob const&) = delete;

    bool done() const { return m_done->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
};

}
