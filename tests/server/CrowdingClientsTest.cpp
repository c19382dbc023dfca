// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestClient.h"
#include "TestServer.h"
#include "server/http/TrustedProxies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

using namespace std::chrono_literals;

// What each attacker socket does once connected.
enum class Attack { Silent, Trickle };

// Attackers on 127.0.0.x addresses that hold as many connections as they can: silent or sending
// a request head a byte at a time, and, when `reopen`, connecting again as soon as one is closed.
class Crowd {
public:
    Crowd(std::uint16_t port, int addresses, int per_address, Attack attack, bool reopen)
        : m_port(port)
        , m_attack(attack)
        , m_reopen(reopen)
    {
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < per_address; ++i) {
                m_sockets.push_back(open(address(a)));
            }
        }
        m_worker = std::thread([this, addresses, per_address] { keep_at_it(addresses, per_address); });
    }
    ~Crowd()
    {
        m_stop = true;
        m_worker.join();
    }

private:
    // 127.0.0.2 is the probes' own.
    static std::string address(int a) { return "127.0.1." + std::to_string(1 + a); }

    std::unique_ptr<RawConnection> open(std::string const& from)
    {
        auto socket = std::make_unique<RawConnection>(m_port, from);
        if (m_attack == Attack::Trickle) {
            socket->send("GET /probe HTTP/1.1\r\nHost: x\r\n");
        }
        return socket;
    }

    void keep_at_it(int addresses, int per_address)
    {
        while (!m_stop) {
            for (std::size_t i = 0; i < m_sockets.size() && !m_stop; ++i) {
                if (m_attack == Attack::Trickle) {
                    m_sockets[i]->send("X");
                }
                if (m_reopen && !m_sockets[i]->open_still()) {
                    m_sockets[i] = open(address(static_cast<int>(i) / per_address % addresses));
                }
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    std::uint16_t m_port;
    Attack m_attack;
    bool m_reopen;
    std::vector<std::unique_ptr<RawConnection>> m_sockets;
    std::atomic<bool> m_stop { false };
    std::thread m_worker;
};

// Slowloris and its kin: whatever one address or many do with the connections they hold, a
// client at another address is served on a connection of its own.
TEST(ServerCrowdingClients, NoCrowdOfSlowOrSilentSocketsKeepsAnotherClientOut)
{
    struct Case {
        char const* what;
        int addresses;
        int per_address;
        Attack attack;
        bool reopen;
    };
    Case const cases[] = {
        { "600 silent sockets from one address", 1, 600, Attack::Silent, false },
        { "600 heads trickled from one address", 1, 600, Attack::Trickle, false },
        { "one address reopening what is closed at once", 1, 600, Attack::Trickle, true },
        { "heads trickled from 30 addresses, more than the server holds", 30, 20, Attack::Trickle, false },
        { "30 addresses reopening at once", 30, 20, Attack::Trickle, true },
        { "silent sockets from 30 addresses", 30, 20, Attack::Silent, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ServerOptions options;
        options.max_connections = 200;
        options.max_connections_per_address = 32;
        options.head_timeout = 2s;
        TestServer server(options);
        Crowd crowd(server.port(), c.addresses, c.per_address, c.attack, c.reopen);
        int refused = 0;
        for (int probe = 0; probe < 30; ++probe) {
            TestClient client(server.port(), "127.0.0.2");
            refused += client.get("/probe").status != 204;
        }
        EXPECT_EQ(refused, 0);
    }
}

TEST(ServerCrowdingClients, AHeadThatTricklesInIsCutOffAtItsDeadlineHoweverOftenBytesCome)
{
    ServerOptions options;
    options.head_timeout = 300ms;
    TestServer server(options);
    RawConnection slow(server.port());
    slow.send("GET /probe HTTP/1.1\r\n");
    auto const began = std::chrono::steady_clock::now();
    bool open = true;
    while (open && std::chrono::steady_clock::now() - began < 5s) {
        std::this_thread::sleep_for(20ms);
        slow.send("X-Slow: 1\r\n");
        open = slow.open_still();
    }
    EXPECT_FALSE(open);
}

TEST(ServerCrowdingClients, ClientAddressesComeFromTrustedProxiesOnly)
{
    auto const proxies = TrustedProxies::parse({ "127.0.0.1", "10.0.0.0/8" });
    ASSERT_TRUE(proxies.has_value());
    auto const at = [](char const* text) { return boost::asio::ip::make_address(text); };
    struct Case {
        char const* what;
        char const* peer;
        std::optional<std::string_view> real_ip;
        std::optional<std::string_view> forwarded_for;
        char const* client;
    };
    Case const cases[] = {
        { "a proxy's X-Real-IP", "127.0.0.1", "203.0.113.9", std::nullopt, "203.0.113.9" },
        { "X-Real-IP first", "127.0.0.1", "203.0.113.9", "198.51.100.1", "203.0.113.9" },
        { "the last untrusted of X-Forwarded-For", "127.0.0.1", std::nullopt, "198.51.100.1, 203.0.113.9, 10.1.2.3",
          "203.0.113.9" },
        { "a proxy behind a proxy", "10.0.0.5", std::nullopt, "2001:db8::7", "2001:db8::7" },
        { "headers that name no address", "127.0.0.1", "unknown", "nonsense", "127.0.0.1" },
        { "anyone else's headers are ignored", "192.0.2.4", "203.0.113.9", "198.51.100.1", "192.0.2.4" },
        { "an IPv4 peer as IPv6", "::ffff:192.0.2.4", std::nullopt, std::nullopt, "192.0.2.4" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(address_text(proxies->client_of(at(c.peer), c.real_ip, c.forwarded_for)), c.client);
    }
    EXPECT_FALSE(TrustedProxies::parse({ "127.0.0.1/33" }).has_value());
    EXPECT_FALSE(TrustedProxies::parse({ "proxy.example" }).has_value());

    // The access log names the client: the one a trusted proxy names, else the peer.
    ServerOptions options;
    options.trusted_proxies = *TrustedProxies::parse({ "127.0.0.1" });
    TestServer server(options);
    TestClient behind_proxy(server.port());
    TestClient other(server.port(), "127.0.0.2");
    EXPECT_EQ(behind_proxy.get("/probe", { "X-Real-IP: 203.0.113.9" }).status, 204);
    EXPECT_EQ(other.get("/probe", { "X-Real-IP: 203.0.113.9" }).status, 204);
    server.stop();
    auto const lines = server.log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("203.0.113.9 GET /probe 204 ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("127.0.0.2 GET /probe 204 ")) << lines[1];
}

std::mutex g_clock_mutex;
std::chrono::steady_clock::time_point g_now = std::chrono::steady_clock::now();
std::chrono::steady_clock::time_point stepped_now()
{
    std::lock_guard lock(g_clock_mutex);
    return g_now;
}
void step(std::chrono::milliseconds by)
{
    std::lock_guard lock(g_clock_mutex);
    g_now += by;
}

TEST(ServerCrowdingClients, LikesPerAddressGoThroughABucketAndMoreAreToldWhenToComeBack)
{
    ServerOptions options;
    options.clock = &stepped_now;
    options.idle_timeout = options.head_timeout = options.read_timeout = options.write_timeout = 1h;
    options.likes_per_minute = 60;
    options.like_burst = 5;
    TestServer server(options);
    TestClient liker(server.port());
    TestClient neighbour(server.port(), "127.0.0.2");
    std::string const like = "ID=2&taploadi=Lumorafull";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(liker.post("/Sorgular/BegenArt.php", like).status, 200) << i;
    }
    auto const refused = liker.post("/Sorgular/BegenAzal.php", like);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.header("retry-after"), "1");
    EXPECT_EQ(neighbour.post("/Sorgular/BegenArt.php", like).status, 200);
    EXPECT_EQ(liker.post("/Sorgular/ResimDetayliinceleme.php", like).body, "11;Forest;Green;Calm");
    step(1s);
    EXPECT_EQ(liker.post("/Sorgular/BegenArt.php", like).status, 200);
    EXPECT_EQ(liker.post("/Sorgular/BegenArt.php", like).status, 429);
}

}
}
