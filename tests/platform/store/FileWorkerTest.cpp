// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The file worker: jobs run off the calling thread in the order handed over, their completions
// only when the owner takes them, and destroying the worker finishes what was queued.
#include "platform/store/FileWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using lumora::store::FileWorker;

TEST(FileWorker, RunsJobsInOrderElsewhereAndCompletionsWhenTaken)
{
    auto ran = std::make_shared<std::vector<int>>();
    auto ran_lock = std::make_shared<std::mutex>();
    auto const owner = std::this_thread::get_id();
    auto on_owner = std::make_shared<std::atomic<bool>>(false);
    std::vector<int> completed;
    FileWorker worker;
    for (int i = 0; i < 50; ++i)
        worker.post([=, &completed]() -> FileWorker::Completion {
            std::lock_guard lock(*ran_lock);
            ran->push_back(i);
            if (std::this_thread::get_id() == owner)
                on_owner->store(true);
            if (i % 10 != 0)
                return nullptr;
            return [i, &completed] { completed.push_back(i); };
        });
    EXPECT_TRUE(completed.empty()); // not before the owner takes them
    worker.flush();
    EXPECT_FALSE(on_owner->load());
    std::vector<int> all(50);
    for (int i = 0; i < 50; ++i)
        all[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(*ran, all);
    EXPECT_EQ(completed, (std::vector<int> { 0, 10, 20, 30, 40 }));
    EXPECT_TRUE(worker.idle());
}

TEST(FileWorker, ACompletionMayHandOverMoreWorkAndTheEndFinishesIt)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    {
        FileWorker worker;
        worker.post([&worker, count]() -> FileWorker::Completion {
            ++*count;
            return [&worker, count] {
                for (int i = 0; i < 100; ++i)
                    worker.post([count]() -> FileWorker::Completion {
                        ++*count;
                        return nullptr;
                    });
            };
        });
        worker.flush();
    }
    EXPECT_EQ(count->load(), 101);
}
