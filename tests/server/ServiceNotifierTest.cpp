// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "SpawnedServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace lumora::server::testing {
namespace {

// The service manager's end of NOTIFY_SOCKET: a datagram socket in a fresh folder.
class NotifySocket {
public:
    explicit NotifySocket(std::filesystem::path path) : m_path(std::move(path))
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is never written, so the path stays
        // terminated.
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        // A constructor cannot use ASSERT_TRUE, so the outcome is kept for the test to check
        // through bound().
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() { ::close(m_fd); }
    bool bound() const { return m_bound; }
    std::string const& path() const { return m_path.native(); }

    // The next message, none after 10 s.
    std::optional<std::string> next()
    {
        pollfd readable { m_fd, POLLIN, 0 };
        // Zero means the wait ran out and a negative value that poll failed; both count as no
        // message.
        if (::poll(&readable, 1, 10000) <= 0) {
            return std::nullopt;
        }
        char buffer[512];
        // One recv takes exactly one datagram, so messages queued together are never joined; bytes
        // beyond 512 would be dropped.
        auto const got = ::recv(m_fd, buffer, sizeof buffer, 0);
        return got < 0 ? std::nullopt : std::optional<std::string>(std::string(buffer, static_cast<std::size_t>(got)));
    }
    // The next message that is not a keep-alive.
    std::optional<std::string> next_besides_keep_alive()
    {
        // Each pass waits up to 10 s afresh, so a steady run of keep-alives keeps this going; only
        // silence or another message ends it.
        for (;;) {
            auto message = next();
            if (!message || *message != "WATCHDOG=1") {
                return message;
            }
        }
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_bound = false;
};

TEST(ServerUnderAServiceManager, SaysItIsReadyOnceItListensKeepsTheWatchdogFedAndSaysWhenItStops)
{
    lumora::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "root");
    // Bound before the server is started, so its first message has somewhere to go and waits in
    // the socket until read.
    NotifySocket manager(dir.path() / "notify");
    ASSERT_TRUE(manager.bound());
    ::setenv("NOTIFY_SOCKET", manager.path().c_str(), 1);
    ::setenv("WATCHDOG_USEC", "200000", 1); // a keep-alive every 100 ms
    SpawnedServer server({ "--root", (dir.path() / "root").string(), "--db", (dir.path() / "store.sqlite").string() });
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("WATCHDOG_USEC");
    ASSERT_NE(server.port(), 0) << server.startup_output();

    auto const ready = manager.next();
    ASSERT_TRUE(ready.has_value());
    EXPECT_TRUE(ready->starts_with("READY=1\nSTATUS=serving on ")) << *ready;
    // This proves that keep-alives come with nothing between them, not their pace: each may take
    // up to 10 s.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.next(), "WATCHDOG=1");
    }
    server.end(SIGTERM);
    // Keep-alives sent before the signal took effect may still be queued ahead of the stop
    // message, so they are skipped.
    EXPECT_EQ(manager.next_besides_keep_alive(), "STOPPING=1");
}

}
}
