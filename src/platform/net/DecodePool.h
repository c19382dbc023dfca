// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Codec.h"
#include "platform/gfx/Texture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora::net {

// A few worker threads that turn downloaded JPEG and PNG bytes into textures, so decoding never
// holds up the UI thread. Jobs go in and results come out by id; the owner picks results up on its
// own thread with take_finished(). `wake` is called from a worker after each result (it must be
// thread-safe), so an owner that waits for activity can return.
class DecodePool {
public:
    struct Finished {
        std::uint64_t id = 0;
        gfx::TextureRef texture; // null: the bytes are not a picture
        std::string error;       // why not, when texture is null
    };

    DecodePool(unsigned workers, std::function<void()> wake);
    ~DecodePool();
    DecodePool(DecodePool const&) = delete;
    DecodePool& operator=(DecodePool const&) = delete;

    // `fit`: the box the picture is shown in; it is decoded no larger than needed to cover it.
    void submit(std::uint64_t id, std::string bytes, std::string label, gfx::Fit fit = {});
    // Drops a job that has not started; a running one finishes and its result is dropped by the owner.
    void cancel(std::uint64_t id);
    std::vector<Finished> take_finished();

private:
    struct Job {
        std::uint64_t id = 0;
        std::string bytes;
        std::string label;
        gfx::Fit fit;
    };

    static Finished decode(Job job);
    void work();

    std::function<void()> m_wake;
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::deque<Job> m_jobs;
    std::vector<Finished> m_finished;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}
