// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/Metrics.h"

#include "protocol/CatalogChanges.h"
#include "protocol/Scripts.h"
#include "server/http/RequestTarget.h"

#include <cstdio>

namespace lumora::server {

// A request target is reduced to a route name, under which record counts the answer and its time,
// while like counts outcomes on their own. The render method prints these tables as text. All
// three take one mutex, so a scrape sees a request in all its tables or in none; naming the route
// touches no shared state and needs no lock.
std::string Metrics::route_of(std::string_view target)
{
    auto const parsed = RequestTarget::parse(target);
    if (!parsed) {
        return "other";
    }
    auto const& segments = parsed->segments;
    if (segments.size() == 1 && segments[0] == "probe") {
        return "probe";
    }
    if (segments.size() == 2 && segments[0] == protocol::scripts::folder) {
        for (std::string_view script : { protocol::scripts::like, protocol::scripts::unlike, protocol::scripts::details,
                                         protocol::scripts::popular, protocol::scripts::keyword[0],
                                         protocol::scripts::keyword[1], protocol::scripts::keyword[2] }) {
            if (segments[1] == script) {
                return std::string(script);
            }
        }
        return "other";
    }
    // This test must come before the one for files, which matches the same first segment and would
    // count catalogs as files.
    if (segments.size() == 3 && segments[0] == "WallpaperPhotos" && segments[2].ends_with(".json")) {
        // The changes since a kept catalog apart: how many launches take only what changed.
        return protocol::held_tag_of_query(parsed->query) ? "catalog_changes" : "catalog";
    }
    if (!segments.empty()
        && (segments[0] == "WallpaperPhotos" || segments[0] == "wallpaperPhotos" || segments[0] == "OtherGames.txt")) {
        return "file";
    }
    return "other";
}

void Metrics::record(std::string const& route, unsigned status, std::chrono::nanoseconds elapsed)
{
    double const seconds = std::chrono::duration<double>(elapsed).count();
    // Only catalog and script routes can raise the store errors: a 500 on a plain file counts as a
    // request but not here.
    bool const store_route = route != "file" && route != "probe" && route != "other";
    std::lock_guard lock(m_mutex);
    ++m_requests[{ route, status }];
    auto& latency = m_latency[route];
    // Buckets are cumulative, as the format expects: 0.003 s raises the bound 0.005 and the six
    // above it. A request of 3 s raises none and shows only in the count.
    for (std::size_t i = 0; i < k_bounds.size(); ++i) {
        latency.buckets[i] += seconds <= k_bounds[i] ? 1 : 0;
    }
    ++latency.count;
    latency.sum += seconds;
    m_store_errors += store_route && (status == 500 || status == 503) ? 1 : 0;
}

void Metrics::like(std::string_view outcome)
{
    std::lock_guard lock(m_mutex);
    // The map's transparent comparison finds a string_view directly, so a string is built only the
    // first time an outcome is seen.
    auto found = m_likes.find(outcome);
    if (found == m_likes.end()) {
        found = m_likes.emplace(std::string(outcome), 0).first;
    }
    ++found->second;
}

std::string Metrics::render(Gauges const& gauges) const
{
    std::string out;
    char number[64];
    // Prints bounds in short form, 0.0025 rather than the 0.002500 that std::to_string would give.
    auto value = [&](double v) {
        std::snprintf(number, sizeof number, "%.9g", v);
        return std::string(number);
    };
    // Held until the text is complete, the gauges callback included: a callback that called
    // record, like or render on this object would deadlock.
    std::lock_guard lock(m_mutex);
    out += "# HELP lumora_requests_total Requests answered, by route and status.\n";
    out += "# TYPE lumora_requests_total counter\n";
    for (auto const& [key, count] : m_requests) {
        // Label values are written without escaping, so route names must hold no quote, backslash
        // or line break.
        out += "lumora_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} "
            + std::to_string(count) + "\n";
    }
    out += "# HELP lumora_request_duration_seconds Time from a request's first byte to its answer, by route.\n";
    out += "# TYPE lumora_request_duration_seconds histogram\n";
    for (auto const& [route, latency] : m_latency) {
        for (std::size_t i = 0; i < k_bounds.size(); ++i) {
            out += "lumora_request_duration_seconds_bucket{route=\"" + route + "\",le=\"" + value(k_bounds[i]) + "\"} "
                + std::to_string(latency.buckets[i]) + "\n";
        }
        // The +Inf bucket takes in every request, so it equals the count printed below.
        out += "lumora_request_duration_seconds_bucket{route=\"" + route + "\",le=\"+Inf\"} "
            + std::to_string(latency.count) + "\n";
        out += "lumora_request_duration_seconds_sum{route=\"" + route + "\"} " + value(latency.sum) + "\n";
        out += "lumora_request_duration_seconds_count{route=\"" + route + "\"} " + std::to_string(latency.count) + "\n";
    }
    out += "# HELP lumora_likes_total Likes and unlikes, by outcome.\n";
    out += "# TYPE lumora_likes_total counter\n";
    for (auto const& [outcome, count] : m_likes) {
        out += "lumora_likes_total{outcome=\"" + outcome + "\"} " + std::to_string(count) + "\n";
    }
    out += "# HELP lumora_store_errors_total Requests the store could not answer (500 or 503).\n";
    out += "# TYPE lumora_store_errors_total counter\n";
    out += "lumora_store_errors_total " + std::to_string(m_store_errors) + "\n";
    if (gauges) {
        gauges(out);
    }
    return out;
}

}
