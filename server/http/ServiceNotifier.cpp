// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServiceNotifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace lumora::server {

// Reads the service manager's settings from the environment into an object whose later calls each
// send one short text datagram. ready(), stopping() and keep_alive() all go through send(), which
// opens a socket, sends and closes it, so no connection is held between calls. These callers
// ignore its result, so a message that cannot be delivered changes nothing for the server.
ServiceNotifier ServiceNotifier::from_environment()
{
    ServiceNotifier notifier;
    if (char const* path = std::getenv("NOTIFY_SOCKET"); path != nullptr && (path[0] == '/' || path[0] == '@')) {
        notifier.m_socket_path = path;
    }
    char const* usec = std::getenv("WATCHDOG_USEC");
    char const* pid = std::getenv("WATCHDOG_PID");
    bool const for_us = pid == nullptr || std::strtoll(pid, nullptr, 10) == static_cast<long long>(::getpid());
    if (usec != nullptr && for_us) {
        auto const micros = std::strtoll(usec, nullptr, 10);
        if (micros > 0) {
            // Half the time, turned from microseconds into milliseconds: 30000000 gives 15000.
            // Anything below 2000 would divide to 0, so it is raised to 1.
            notifier.m_keep_alive_interval = std::chrono::milliseconds(std::max<long long>(1, micros / 2000));
        }
    }
    return notifier;
}

bool ServiceNotifier::send(std::string_view message) const
{
    if (!active()) {
        return false;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (m_socket_path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, m_socket_path.data(), m_socket_path.size());
    if (address.sun_path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    // Counts only the bytes of the name: in an abstract address, trailing zeros would be part of
    // the name and it would no longer match.
    auto const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + m_socket_path.size());
    int const fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    auto const sent
        = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
    ::close(fd);
    return sent == static_cast<ssize_t>(message.size());
}

void ServiceNotifier::ready(std::string_view status) const
{
    std::string message = "READY=1\nSTATUS=";
    message += status;
    send(message);
}

void ServiceNotifier::stopping() const { send("STOPPING=1"); }

void ServiceNotifier::keep_alive() const { send("WATCHDOG=1"); }

}
