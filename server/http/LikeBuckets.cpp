// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/LikeBuckets.h"

#include <algorithm>
#include <cmath>

namespace lumora::server {

// Each call refills the address's bucket for the time since its last call, then takes one token or
// works out the wait. Sweeping runs inside this call, under the same lock, once the table reaches
// m_next_sweep. Dropping a full bucket loses nothing, since a new one starts at the full burst.
std::optional<int> LikeBuckets::take(std::string const& address, Clock::time_point now)
{
    if (m_per_second <= 0) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    if (m_buckets.size() >= m_next_sweep) {
        forget_full(now);
    }
    auto [found, added] = m_buckets.try_emplace(address, Bucket { m_burst, now });
    auto& bucket = found->second;
    if (!added) {
        auto const elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(m_burst, bucket.tokens + std::max(0.0, elapsed) * m_per_second);
        bucket.updated = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    // At 6 a minute (0.1 a second) with 0.25 tokens left, 0.75 / 0.1 = 7.5 is rounded up to 8
    // seconds.
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / m_per_second)));
}

void LikeBuckets::forget_full(Clock::time_point now)
{
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        auto const elapsed = std::chrono::duration<double>(now - it->second.updated).count();
        if (it->second.tokens + elapsed * m_per_second >= m_burst) {
            it = m_buckets.erase(it);
        } else {
            ++it;
        }
    }
    // Doubling spreads the cost of sweeps: 3000 buckets left put the next one at 6000.
    m_next_sweep = std::max<std::size_t>(1024, m_buckets.size() * 2);
}

}
