// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/MetricsEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace lumora::server {

// Binds and listens on the caller's thread, so a failure is reported at once, and only then
// creates the object whose thread serves scrapes. That thread waits for a connection, reads the
// request head, calls the text function and sends the reply before it accepts another. The text
// function therefore runs on the serving thread and must be fit to be called there. Destruction
// raises a flag and waits for the thread to notice it.
std::unique_ptr<MetricsEndpoint> MetricsEndpoint::start(std::string const& address, std::uint16_t port,
                                                        std::function<std::string()> text, std::string& why)
{
    sockaddr_storage storage {};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        why = "not an IP address: " + address;
        return nullptr;
    }
    int const fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int const yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 16) != 0) {
        why = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    // Given port 0, the kernel picks a free one, so the port is read back from the socket rather
    // than taken from the argument.
    auto const bound = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return std::unique_ptr<MetricsEndpoint>(new MetricsEndpoint(fd, bound, std::move(text)));
}

// The thread member is declared last and so starts last: serve may run at once and needs the
// descriptor, text function and stop flag already set.
MetricsEndpoint::MetricsEndpoint(int fd, std::uint16_t port, std::function<std::string()> text)
    : m_fd(fd)
    , m_port(port)
    , m_text(std::move(text))
    , m_thread([this] { serve(); })
{
}

MetricsEndpoint::~MetricsEndpoint()
{
    // The descriptor is closed only after the join, or the thread could poll a closed number, or
    // one reused for something else.
    m_stopping = true;
    m_thread.join();
    ::close(m_fd);
}

void MetricsEndpoint::serve()
{
    while (!m_stopping) {
        pollfd waiting { m_fd, POLLIN, 0 };
        // The 200 ms limit lets the loop see m_stopping while no one connects.
        if (::poll(&waiting, 1, 200) <= 0) {
            continue;
        }
        int const client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void MetricsEndpoint::answer(int client)
{
    // Receiving and sending draw on this one deadline, so a slow request leaves less time for its
    // reply.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string head;
    // The whole head is searched each round, because the blank line may arrive split between two
    // reads. A head that reaches 8192 bytes without one is still judged by its first line.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
        auto const left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable { client, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return;
        }
        char buffer[2048];
        auto const got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // The character after the path is part of the match, so "/metricsx" gets 404 while
    // "/metrics?x=1" is answered.
    bool const asked = head.starts_with("GET /metrics ") || head.starts_with("GET /metrics?");
    std::string const body = asked ? m_text() : std::string("Not Found\n");
    std::string reply = asked ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"
                              : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < reply.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd writable { client, POLLOUT, 0 };
        if (::poll(&writable, 1, 200) <= 0) {
            continue;
        }
        // A send may take only part of the reply, and the next round goes on from `sent`.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which by default
        // ends the process.
        auto const n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}
