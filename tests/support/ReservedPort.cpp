// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/ReservedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace lumora::testing {

namespace {

// Binds without SO_REUSEADDR, so that no other socket may bind the port while this one holds it;
// a port whose connections are still in TIME_WAIT is then held with it (another program asking
// for a free port is not given a port that has a socket bound).
int bind_loopback(int port, int& bound)
{
    for (bool reuse : { false, true }) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        int one = 1;
        if (reuse)
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            bound = ntohs(address.sin_port);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

}

ReservedPort::ReservedPort() : ReservedPort(0) { }

ReservedPort::ReservedPort(int port) { m_fd = bind_loopback(port, m_port); }

ReservedPort::~ReservedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ReservedPort::ReservedPort(ReservedPort&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_port(std::exchange(other.m_port, 0))
{
}

ReservedPort& ReservedPort::operator=(ReservedPort&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_port = std::exchange(other.m_port, 0);
    }
    return *this;
}

}
