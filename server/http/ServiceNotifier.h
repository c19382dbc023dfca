// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lumora::server {

// Tells the service manager how the server is doing, over the datagram socket systemd names in
// $NOTIFY_SOCKET (a unit of Type=notify): that it listens (READY=1), that it stops, and the
// keep-alive its watchdog waits for ($WATCHDOG_USEC, for this process when $WATCHDOG_PID says
// so). Without $NOTIFY_SOCKET every call does nothing. Safe to call from any thread.
class ServiceNotifier {
public:
    static ServiceNotifier from_environment();

    bool active() const { return !m_socket_path.empty(); }
    void ready(std::string_view status) const;
    void stopping() const;
    void keep_alive() const;
    // How often keep_alive() should be called: half the watchdog's time; none without a watchdog.
    std::optional<std::chrono::milliseconds> keep_alive_interval() const { return m_keep_alive_interval; }

private:
    bool send(std::string_view message) const;

    std::string m_socket_path; // '@' first: an abstract socket
    std::optional<std::chrono::milliseconds> m_keep_alive_interval;
};

}
