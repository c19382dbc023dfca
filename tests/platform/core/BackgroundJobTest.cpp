// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Work handed to a background job runs on another thread, is seen done only once it finished, and
// a job dropped early neither waits for its work nor stops it.
#include "platform/core/BackgroundJob.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace lumora {
namespace {

void wait_done(BackgroundJob const& job)
{
    while (!job.done())
        std::this_thread::yield();
}

TEST(BackgroundJob, RunsElsewhereAndIsDoneOnlyAfterItsWork)
{
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    auto worker = std::make_shared<std::thread::id>();
    BackgroundJob job([opened, worker] {
        opened.wait();
        *worker = std::this_thread::get_id();
    });
    EXPECT_FALSE(job.done());
    gate.set_value();
    wait_done(job);
    EXPECT_NE(*worker, std::this_thread::get_id());
}

TEST(BackgroundJob, DroppedEarlyTheWorkStillFinishes)
{
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    auto result = std::make_shared<std::promise<int>>();
    std::future<int> finished = result->get_future();
    {
        BackgroundJob job([opened, result] {
            opened.wait();
            result->set_value(42);
        });
    }
    gate.set_value();
    EXPECT_EQ(finished.get(), 42);
}

}
}
