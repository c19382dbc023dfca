// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace lumora::server {

// GET /metrics on a listen address of its own (loopback unless told otherwise), apart from the
// clients' port so that neither nginx nor a client can reach it by accident. One thread answers
// one scrape at a time, each connection closed after its answer and given two seconds in all;
// anything but GET /metrics is 404.
class MetricsEndpoint {
public:
    // None when the address cannot be listened on; `why` then says why.
    static std::unique_ptr<MetricsEndpoint> start(std::string const& address, std::uint16_t port,
                                                  std::function<std::string()> text, std::string& why);
    ~MetricsEndpoint();
    MetricsEndpoint(MetricsEndpoint const&) = delete;
    MetricsEndpoint& operator=(MetricsEndpoint const&) = delete;

    std::uint16_t port() const { return m_port; }

private:
    MetricsEndpoint(int fd, std::uint16_t port, std::function<std::string()> text);
    void serve();
    void answer(int client);

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::function<std::string()> m_text;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

}
