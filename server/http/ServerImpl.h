// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// What the server's files share: a connection and the server's state. Each file does one job:
// Server.cpp listens, starts and stops; Connections.cpp keeps the connections (idle order, heads
// arriving, per-address counts, deadlines, closing); Exchange.cpp reads a request and answers it;
// StoreDispatch.cpp routes it, handing what waits for the store to the store's threads;
// ReplyWriting.cpp writes replies to the socket; ReplyHead.cpp makes their status line and headers.
#include "server/http/AccessLog.h"
#include "server/http/LikeBuckets.h"
#include "server/http/RequestReader.h"
#include "server/http/Server.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/error.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// One client connection. The socket, the deadline, `idle` and `closing` are touched only on the
// connection's strand; `idle_place` only under the server's connection mutex.
struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(tcp::socket s) : socket(std::move(s)), watchdog(socket.get_executor()) { }

    tcp::socket socket;
    asio::steady_timer watchdog;
    Clock::time_point deadline = Clock::time_point::max();
    bool idle = true;
    bool closing = false; // told to end: the request in hand (if any) is its last
    bool listed_idle = false;
    std::list<std::shared_ptr<Connection>>::iterator idle_place;
    // Whose connection it is: the peer as accepted, and the client of the request in hand (the
    // peer, or the address a trusted proxy names).
    asio::ip::address peer;
    std::string client;
    // While a request head is arriving: its place among the heads, oldest first.
    bool listed_head = false;
    std::list<std::shared_ptr<Connection>>::iterator head_place;
};

template<typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) { }
    // A false positive for our cleanups, which close and cancel with error codes and only erase;
    // were one to throw, ending the process is the right outcome.
    // NOLINTNEXTLINE(bugprone-exception-escape)
    ~ScopeExit() { m_f(); }
    ScopeExit(ScopeExit const&) = delete;
    ScopeExit& operator=(ScopeExit const&) = delete;

private:
    F m_f;
};

// The server's state; its member functions are defined in the files named above.
struct Server::Impl {
    ServerOptions options;
    Router& router;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> control { asio::make_strand(io) };
    tcp::acceptor acceptor { control };
    asio::signal_set signals { control };
    asio::steady_timer refresh_timer { control };
    asio::steady_timer heartbeat_timer { control };
    std::unique_ptr<asio::thread_pool> store_pool;
    std::unique_ptr<AccessLog> access_log;
    std::atomic<bool> stopping { false };
    std::atomic<bool> refreshing { false };
    std::atomic<std::size_t> active { 0 };
    std::chrono::milliseconds tick { 1000 };
    std::mutex connections_mutex;
    std::set<std::shared_ptr<Connection>> connections;
    std::list<std::shared_ptr<Connection>> idle_order;        // longest idle first
    std::list<std::shared_ptr<Connection>> head_order;        // heads arriving, the longest first
    std::unordered_map<std::string, std::size_t> per_address; // connections open per peer
    LikeBuckets likes;

    Impl(ServerOptions o, Router& r)
        : options(std::move(o))
        , router(r)
        , likes(options.likes_per_minute, options.like_burst)
    {
        if (options.clock == nullptr) {
            options.clock = ServerOptions {}.clock;
        }
        auto const shortest
            = std::min({ options.idle_timeout, options.head_timeout, options.read_timeout, options.write_timeout });
        tick = std::clamp(shortest / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
    }

    Clock::time_point now() const { return options.clock(); }
    asio::awaitable<void> accept_loop();
    asio::awaitable<void> session(std::shared_ptr<Connection> connection);
    asio::awaitable<void> watch(std::shared_ptr<Connection> connection);
    asio::awaitable<bool> serve_one(Connection& connection, RequestReader& reader);
    asio::awaitable<RequestReader::Progress> read_more(Connection& connection, RequestReader& reader);
    asio::awaitable<Reply> route(IncomingRequest const& request, std::string const& client);
    asio::awaitable<std::size_t> receive(Connection& connection, asio::mutable_buffer room, beast::error_code& ec);
    asio::awaitable<std::uint64_t> send_pieces(Connection& connection, std::string_view head, std::string_view body,
                                               bool more, beast::error_code& ec);
    asio::awaitable<std::uint64_t> send_file(Connection& connection, int fd, std::uint64_t size, beast::error_code& ec);
    asio::awaitable<std::uint64_t> send(Connection& connection, Reply& reply, unsigned version, bool head,
                                        bool keep_alive, beast::error_code& ec);
    asio::awaitable<void> refuse(Connection& connection, RequestReader& reader, unsigned status,
                                 Clock::time_point started);
    asio::awaitable<void> close_gently(Connection& connection);
    asio::awaitable<void> refresh_loop();
    asio::awaitable<void> heartbeat_loop();
    void log(Connection const& connection, std::string_view method, std::string_view target, unsigned status,
             std::uint64_t bytes, Clock::time_point started);
    void set_idle(Connection& connection, bool idle);
    void set_head(Connection& connection, bool arriving);
    bool close_longest_idle();
    bool close_slowest_head();
    bool admit(asio::ip::address const& peer);
    void release(asio::ip::address const& peer);
    std::optional<Reply> like_limit(IncomingRequest const& request, std::string const& client);
    static void end_when_idle(std::shared_ptr<Connection> const& connection);
    void begin_stop();
};

}
