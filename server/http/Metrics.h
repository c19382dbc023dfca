// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace lumora::server {

// What the server counts for an operator, in the Prometheus text format: requests by route and
// status, their latency as a histogram per route, likes by outcome, store errors, and the
// gauges that are read when scraped (open connections, the database pool). Safe to use from
// every thread; a request costs one short lock.
class Metrics {
public:
    // The route of a request target, a small fixed set of names (never the target itself, so
    // that no client can grow the table): "catalog", the script's name, "file", "probe", "other".
    static std::string route_of(std::string_view target);

    void record(std::string const& route, unsigned status, std::chrono::nanoseconds elapsed);
    void like(std::string_view outcome); // "stored", "unknown", "limited", "failed"

    using Gauges = std::function<void(std::string& out)>;
    // The whole text; `gauges` appends the values read at this moment.
    std::string render(Gauges const& gauges) const;

private:
    static constexpr std::array<double, 9> k_bounds { 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 2.5 };
    struct Latency {
        std::array<std::uint64_t, k_bounds.size()> buckets {};
        std::uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, unsigned>, std::uint64_t> m_requests;
    std::map<std::string, Latency> m_latency;
    std::map<std::string, std::uint64_t, std::less<>> m_likes;
    std::uint64_t m_store_errors = 0;
};

}
