// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/http/TrustedProxies.h"

namespace lumora::server {
class Metrics;
}

namespace lumora::server {

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8787; // 0: any free port (see Server::port)
    // Connections served at once. At the cap, the connection idle the longest is closed to make
    // room for a new one; only when none is idle is the new one closed.
    std::size_t max_connections = 512;
    // Connections one client address may hold at once (0: no limit); the trusted proxies are not
    // held to it.
    std::size_t max_connections_per_address = 128;
    // Proxies whose X-Real-IP / X-Forwarded-For name the client (for the log and the like limit).
    TrustedProxies trusted_proxies;
    // Likes (and unlikes) per client address: `like_burst` at once, then `likes_per_minute`
    // (0: no limit); more are answered 429 with Retry-After.
    double likes_per_minute = 0;
    double like_burst = 60;
    std::size_t body_limit = std::size_t { 64 } * 1024;
    std::size_t header_limit = std::size_t { 16 } * 1024;
    // How long a connection may wait for its next request (or its first) before it is closed.
    std::chrono::milliseconds idle_timeout { 5000 };
    // The head of a request must have arrived within this time of its first byte, however the
    // bytes trickle in.
    std::chrono::milliseconds head_timeout { 5000 };
    // A request that has begun to arrive must be complete within this time.
    std::chrono::milliseconds read_timeout { 15000 };
    // A reply may make no progress for this long before the connection is given up.
    std::chrono::milliseconds write_timeout { 60000 };
    // Where these timeouts (and the log's durations) take the time from; a test steps a clock of
    // its own here to show what a timeout does without waiting for it.
    std::chrono::steady_clock::time_point (*clock)() = [] { return std::chrono::steady_clock::now(); };
    int threads = 2;
    // The threads that wait for the store, apart from the connections (likes have a writer of
    // their own, see GroupedLikes).
    int store_threads = 4;
    bool stop_on_signals = false; // SIGINT and SIGTERM stop the server gracefully
    // Receives each access-log line without its line break, on the log's own thread; empty: the
    // lines go to `access_log_fd`.
    std::function<void(std::string_view)> access_log;
    int access_log_fd = 1;
    std::size_t access_log_queue = 16384; // lines waiting to be written; more are dropped and counted
    // Called once run() serves, and once a stop begins (on the server's own threads).
    std::function<void()> on_serving;
    std::function<void()> on_stopping;
    // Called every `heartbeat_every` from the thread that accepts connections, so that a keep-alive
    // stops when the server does not get to run (a service manager's watchdog); 0: never.
    std::chrono::milliseconds heartbeat_every { 0 };
    std::function<void()> heartbeat;
    // Counts every answer and like when set (see Metrics); outlives the server.
    Metrics* metrics = nullptr;
};

}
