// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/BackgroundJob.h"

#include <system_error>
#include <thread>

namespace lumora {

// Runs the work on a detached thread that shares ownership of the done flag; `run` is shared as
// well, so the work is still there to call if starting the thread fails.
BackgroundJob::BackgroundJob(std::function<void()> work)
{
    auto run = std::make_shared<std::function<void()>>([work = std::move(work), finished = m_done] {
        work();
        finished->store(true, std::memory_order_release);
    });
    try {
        std::thread([run] { (*run)(); }).detach();
    } catch (std::system_error const&) {
        (*run)();
    }
}

}
