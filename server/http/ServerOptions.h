#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumora::server {

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8787;  // 0: any free port (see Server::port)
    std::size_t max_connections = 512;
    std::size_t body_limit = 64 * 1024;
    std::size_t header_limit = 16 * 1024;
    // A connection must deliver a whole request header (or body) within this time, or it is closed.
    std::chrono::milliseconds idle_timeout { 15000 };
    std::chrono::milliseconds write_timeout { 60000 };
    int threads = 2;
    bool stop_on_signals = false;  // SIGINT and SIGTERM stop the server gracefully
    // Receives each access-log line without its line break; empty: standard output.
    std::function<void(std::string_view)> access_log;
};

}
