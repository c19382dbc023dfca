// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

using namespace std::chrono_literals;

// The server's clock in these tests: it stands still until a test moves it, so a timeout fires
// exactly when the test says and never because the machine was slow. While it is held, every
// server thread that asks it for the time waits (the connections' watchdogs ask every tick), so a
// test can hold all of them still.
std::atomic<std::int64_t> g_fake_nanoseconds { 0 };
std::mutex g_hold_mutex;
std::condition_variable g_hold_changed;
bool g_held = false;
int g_waiting = 0;

std::chrono::steady_clock::time_point fake_now()
{
    std::unique_lock lock(g_hold_mutex);
    if (g_held) {
        ++g_waiting;
        g_hold_changed.notify_all();
        g_hold_changed.wait(lock, [] { return !g_held; });
        --g_waiting;
    }
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(g_fake_nanoseconds.load()));
}

// Holds the clock until `threads` server threads wait on it; false (and released) when they do
// not within 30 s.
bool hold_clock_until_waited_on_by(int threads)
{
    std::unique_lock lock(g_hold_mutex);
    g_held = true;
    if (g_hold_changed.wait_for(lock, 30s, [&] { return g_waiting >= threads; })) {
        return true;
    }
    g_held = false;
    g_hold_changed.notify_all();
    return false;
}

void release_clock()
{
    std::lock_guard lock(g_hold_mutex);
    g_held = false;
    g_hold_changed.notify_all();
}

void advance_clock(std::chrono::milliseconds step)
{
    g_fake_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
}

// Bytes that can be under way between the server's sendfile and a reader that reads nothing: the
// server's send buffer at its largest, the reader's receive buffer, and room for what the kernel
// counts beside them.
std::size_t most_in_flight(std::size_t receive_buffer)
{
    std::size_t send_buffer_max = std::size_t { 16 } * 1024 * 1024;
    std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
    std::size_t low = 0;
    std::size_t usual = 0;
    std::size_t high = 0;
    if (limits >> low >> usual >> high) {
        send_buffer_max = high;
    }
    return send_buffer_max + 2 * receive_buffer + std::size_t { 1024 } * 1024;
}

// A client socket with a small receive buffer that reads only when told; every read gives up
// after 30 s so that a fault fails the test instead of hanging it.
class SlowReader {
public:
    explicit SlowReader(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        int small = 16 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        socklen_t length = sizeof small;
        ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, &length);
        m_receive_buffer = static_cast<std::size_t>(small);
        timeval limit { 30, 0 };
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SlowReader() { ::close(m_fd); }
    SlowReader(SlowReader const&) = delete;
    SlowReader& operator=(SlowReader const&) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    std::size_t receive_buffer() const { return m_receive_buffer; }
    void send(std::string const& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Up to `most` bytes, appended to `into`; 0 at the end of the connection, none on a failure.
    std::optional<std::size_t> read_some(std::string& into, std::size_t most)
    {
        std::vector<char> buffer(most);
        auto const n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            return std::nullopt;
        }
        into.append(buffer.data(), static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::size_t m_receive_buffer = 0;
};

std::string const k_big_target = "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(1).jpg";
std::string const k_big_file = "WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull (1).jpg";

// The byte count of the `nth` (from 0) access-log line of the big file, once it is there.
std::optional<std::uint64_t> logged_bytes(TestServer const& server, std::size_t nth)
{
    for (auto const& line : server.log_lines()) {
        std::istringstream words(line);
        std::string method;
        std::string target;
        unsigned status = 0;
        std::uint64_t bytes = 0;
        std::string client;
        if (words >> client >> method >> target >> status >> bytes && target == k_big_target && nth-- == 0) {
            return bytes;
        }
    }
    return std::nullopt;
}

// The write timeout counts from the last piece of progress: a download that takes longer than the
// timeout but keeps moving is sent whole, one whose reader stops is given up, and the log counts
// what was really sent.
TEST(ServerSlowClients, AReaderThatKeepsReadingGetsItAllOneThatStopsIsCutOff)
{
    ServerOptions options;
    options.clock = &fake_now;
    options.idle_timeout = options.read_timeout = options.write_timeout = 20ms;
    TestServer server(options);
    SlowReader reader(server.port());
    ASSERT_TRUE(reader.connected());
    // Each stretch between two steps of the clock reads twice what can be in flight, so the server
    // has sent (and restarted its timeout) after the previous step before the next step is taken.
    std::size_t const stretch = 2 * most_in_flight(reader.receive_buffer());
    std::size_t const size = 3 * stretch;
    {
        std::ofstream big(server.root() / k_big_file, std::ios::binary | std::ios::trunc);
        std::string const block(std::size_t { 1024 } * 1024, 'p');
        for (std::size_t written = 0; written < size; written += block.size()) {
            big.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
        }
    }
    std::string const request = "GET " + k_big_target + " HTTP/1.1\r\nHost: x\r\n\r\n";

    reader.send(request);
    std::string got;
    std::size_t since_step = 0;
    int steps = 0;
    std::size_t body_at = std::string::npos;
    while (body_at == std::string::npos || got.size() < body_at + size) {
        auto const n = reader.read_some(got, std::size_t { 64 } * 1024);
        ASSERT_TRUE(n.has_value() && *n > 0) << "cut off after " << got.size() << " bytes, " << steps << " steps";
        if (body_at == std::string::npos && got.find("\r\n\r\n") != std::string::npos) {
            body_at = got.find("\r\n\r\n") + 4;
        }
        since_step += *n;
        if (since_step >= stretch) {
            advance_clock(12ms);
            since_step = 0;
            ++steps;
        }
    }
    EXPECT_EQ(got.rfind("HTTP/1.1 200 ", 0), 0u) << got.substr(0, 200);
    EXPECT_EQ(got.size(), body_at + size);
    std::optional<std::uint64_t> logged;
    for (int i = 0; i < 3000 && !(logged = logged_bytes(server, 0)); ++i) {
        std::this_thread::sleep_for(10ms); // the line comes from the log's own thread
    }
    EXPECT_EQ(logged, size);
    EXPECT_GE(steps, 2) << "the download took no longer than the write timeout";

    // A second reader takes the first bytes and stops. Once nothing more fits, the clock passes
    // the write timeout and the server gives the connection up.
    SlowReader stopped(server.port());
    ASSERT_TRUE(stopped.connected());
    stopped.send(request);
    std::string first;
    ASSERT_TRUE(stopped.read_some(first, 4096).value_or(0) > 0);
    std::optional<std::uint64_t> sent;
    for (int i = 0; i < 3000 && !(sent = logged_bytes(server, 1)); ++i) {
        advance_clock(1000ms);
        std::this_thread::sleep_for(10ms); // a poll for the log line; the clock alone decides the cut
    }
    ASSERT_TRUE(sent.has_value()) << "the stopped reader was never cut off";
    EXPECT_LT(*sent, size);
    std::string rest = first;
    while (stopped.read_some(rest, std::size_t { 64 } * 1024).value_or(0) > 0) { }
    auto const body = rest.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(rest.size() - (body + 4), *sent) << "the log's byte count is what reached the reader";
}

// Everything the reader gets until the server closes.
std::string read_to_end(SlowReader& reader)
{
    std::string got;
    while (reader.read_some(got, 4096).value_or(0) > 0) { }
    return got;
}

// True once the peer has acknowledged every byte sent on `fd`: the request then lies in the
// server's receive queue. Where the system cannot tell, true.
bool all_acknowledged(int fd)
{
    int unacknowledged = 0;
    return ::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0;
}

// On stop, a request that has already arrived on a keep-alive connection is answered before the
// connection closes; a connection with nothing to answer closes at once.
TEST(ServerSlowClients, RequestsThatArrivedBeforeTheStopAreAnsweredThenTheConnectionCloses)
{
    ServerOptions options;
    options.clock = &fake_now;
    options.threads = 4;
    options.idle_timeout = options.read_timeout = options.write_timeout = 20ms; // watchdogs tick often
    TestServer server(options);
    std::string const request = "GET /WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg HTTP/1.1\r\n"
                                "Host: x\r\n\r\n";
    std::string const body = "phone-small-1";
    // The last one asks nothing more after its first answer.
    std::vector<std::unique_ptr<SlowReader>> clients;
    for (int i = 0; i < 17; ++i) {
        auto& client = clients.emplace_back(std::make_unique<SlowReader>(server.port()));
        ASSERT_TRUE(client->connected());
        client->send(request);
        std::string first;
        while (first.find(body) == std::string::npos) {
            ASSERT_TRUE(client->read_some(first, 4096).value_or(0) > 0) << first;
        }
    }
    auto const quiet = std::move(clients.back());
    clients.pop_back();
    // Every connection now waits for its next request. With the server's threads held, each gets
    // one, the kernel takes every byte of them, and the stop is asked for: so the stop finds the
    // connections idle with a request in hand.
    ASSERT_TRUE(hold_clock_until_waited_on_by(options.threads));
    for (auto& client : clients) {
        client->send(request);
    }
    for (auto& client : clients) {
        while (!all_acknowledged(client->fd())) {
            std::this_thread::yield();
        }
    }
    server.begin_stop();
    release_clock();
    server.stop();
    for (auto& client : clients) {
        std::string const answer = read_to_end(*client);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
        EXPECT_EQ(answer.find(body), answer.size() - body.size()) << "one whole answer, then the close: " << answer;
    }
    EXPECT_EQ(read_to_end(*quiet), "");
}

}
}
