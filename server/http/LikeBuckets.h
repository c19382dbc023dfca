// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lumora::server {

// Likes per client address, as token buckets: each address may like `burst` pictures at once
// and then `per_minute` a minute. The defaults are far above what a person tapping hearts does
// (and leave room for many people behind one address) while a script that likes in a loop is
// held to them. Buckets that have filled up again are forgotten, so the table holds only the
// addresses that liked lately. Safe to call from several threads at once.
class LikeBuckets {
public:
    using Clock = std::chrono::steady_clock;

    LikeBuckets(double per_minute, double burst) : m_per_second(per_minute / 60.0), m_burst(burst) { }

    // Takes one like for `address` at `now`: none when it may go on, else the whole seconds
    // until it may (for Retry-After). A rate of 0 or below is no limit.
    std::optional<int> take(std::string const& address, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    void forget_full(Clock::time_point now);

    double const m_per_second;
    double const m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    std::size_t m_next_sweep = 1024;
};

}
