// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/Server.h"

#include "server/http/ServerImpl.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdio>
#include <exception>
#include <thread>
#include <vector>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Opens the listening socket, runs the threads and winds them down. create() binds and listens, so
// a bad address or a failed bind is reported before any thread starts. run() then spawns the
// accept, refresh and heartbeat loops on the control strand and lends its own thread to the
// io_context. Each admitted connection gets a session() coroutine on a strand of its own. The
// loops share the acceptor, the timers and the stopping flag with begin_stop(), which therefore
// runs on the control strand too, whether a signal or stop() asks for it.
asio::awaitable<void> Server::Impl::accept_loop()
{
    for (;;) {
        beast::error_code ec;
        tcp::socket socket
            = co_await acceptor.async_accept(asio::make_strand(io), asio::redirect_error(asio::use_awaitable, ec));
        // Checked before the general error case, because closing the acceptor also ends the wait
        // with an error, and that one must end the loop instead of being retried.
        if (stopping.load() || ec == asio::error::operation_aborted || !acceptor.is_open()) {
            co_return;
        }
        if (ec) {
            // Out of descriptors or the like: wait a little instead of spinning on the error.
            asio::steady_timer pause(control, std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // One address holds at most its share of the connections, unless it is a proxy in front.
        auto const peer = socket.remote_endpoint(ec).address();
        if (ec || !admit(peer)) {
            socket.close(ec);
            continue;
        }
        // At the cap the connection idle the longest makes room, as a browser's spare
        // keep-alive connection would, else the slowest head; a server full of requests under
        // way refuses.
        if (active.load() >= options.max_connections && !close_longest_idle() && !close_slowest_head()) {
            // admit() has already counted this address, so the count is given back; without this
            // the address would lose a part of its share for good.
            release(peer);
            socket.close(ec);
            continue;
        }
        active.fetch_add(1);
        auto connection = std::make_shared<Connection>(std::move(socket));
        connection->peer = peer;
        // Taken before the call, since the connection is moved into session() in the same argument
        // list.
        auto executor = connection->socket.get_executor();
        // An exception that leaves session() arrives here, where a standard one is logged and ends
        // just this connection.
        asio::co_spawn(executor, session(std::move(connection)), [](std::exception_ptr failure) {
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (std::exception const& e) {
                    std::fprintf(stderr, "lumora-server: a connection ended on an error: %s\n", e.what());
                }
            }
        });
    }
}

asio::awaitable<void> Server::Impl::refresh_loop()
{
    // Once a second the cached catalogs are compared with the store on the store's threads, so
    // that changes made by another program show up without a request waiting for the store.
    while (!stopping.load()) {
        refresh_timer.expires_after(std::chrono::seconds(1));
        beast::error_code ec;
        co_await refresh_timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (ec || stopping.load()) {
            co_return;
        }
        // The flag stays set while a comparison runs, so a store that takes five seconds makes the
        // loop skip ticks instead of queueing a refresh for each.
        if (!refreshing.exchange(true)) {
            asio::post(*store_pool, [this] {
                // Caught on the pool's thread, so that the flag is cleared after a failure too and
                // the next tick can try again.
                try {
                    router.refresh_catalogs();
                } catch (std::exception const& e) {
                    std::fprintf(stderr, "lumora-server: refreshing the catalogs failed: %s\n", e.what());
                }
                refreshing.store(false);
            });
        }
    }
}

asio::awaitable<void> Server::Impl::heartbeat_loop()
{
    while (!stopping.load()) {
        // The first beat comes at once, before any waiting, and later ones follow at the set
        // interval.
        options.heartbeat();
        heartbeat_timer.expires_after(options.heartbeat_every);
        beast::error_code ec;
        co_await heartbeat_timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
    }
}

void Server::Impl::begin_stop()
{
    // A signal and stop() may both get here; the exchange lets only the first go on. The flag is
    // set before anything is cancelled, so that the loops find it when they wake.
    if (stopping.exchange(true)) {
        return;
    }
    if (options.on_stopping) {
        options.on_stopping();
    }
    beast::error_code ec;
    acceptor.close(ec);
    signals.cancel(ec);
    refresh_timer.cancel();
    heartbeat_timer.cancel();
    std::lock_guard lock(connections_mutex);
    // An idle connection ends now, unless a request has already arrived on it: that one is
    // answered first (with Connection: close).
    for (auto const& connection : connections) {
        end_when_idle(connection);
    }
}

Server::Server(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { }
Server::~Server() = default;

// Each step runs only if the one before it succeeded, so `ec` holds the first failure when it is
// reported as CannotListen. Clients may connect from listen() on, but they are accepted only once
// run() is going.
Result<std::unique_ptr<Server>, ServerError> Server::create(ServerOptions options, Router& router)
{
    auto impl = std::make_unique<Impl>(std::move(options), router);
    beast::error_code ec;
    auto const address = asio::ip::make_address(impl->options.address, ec);
    if (ec) {
        return ServerError(ServerError::BadAddress, ec);
    }
    tcp::endpoint const endpoint(address, impl->options.port);
    impl->acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        impl->acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return ServerError(ServerError::CannotListen, ec);
    }
    // Registered here, though run() starts the wait: a signal that arrives between the two is kept
    // for that wait instead of killing the process.
    if (impl->options.stop_on_signals) {
        impl->signals.add(SIGINT, ec);
        impl->signals.add(SIGTERM, ec);
    }
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

std::size_t Server::open_connections() const { return m_impl->active.load(); }

// Asks the socket, not the options, so that with port 0 it tells which port the system chose. It
// gives 0 when the socket has no address, as after the acceptor is closed.
std::uint16_t Server::port() const
{
    beast::error_code ec;
    auto const endpoint = m_impl->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void Server::run()
{
    auto& impl = *m_impl;
    impl.access_log = std::make_unique<AccessLog>(impl.options.access_log, impl.options.access_log_fd,
                                                  std::max<std::size_t>(1, impl.options.access_log_queue));
    // At least one thread, since a pool without any would never run what is posted to it.
    impl.store_pool
        = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, impl.options.store_threads)));
    if (impl.options.stop_on_signals) {
        impl.signals.async_wait([&impl](beast::error_code const& ec, int) {
            if (!ec) {
                impl.begin_stop();
            }
        });
    }
    asio::co_spawn(impl.control, impl.accept_loop(), asio::detached);
    if (impl.options.on_serving) {
        asio::post(impl.control, impl.options.on_serving);
    }
    asio::co_spawn(impl.control, impl.refresh_loop(), asio::detached);
    if (impl.options.heartbeat && impl.options.heartbeat_every.count() > 0) {
        asio::co_spawn(impl.control, impl.heartbeat_loop(), asio::detached);
    }
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread is the first: with threads = 4, three are started
    // here, and with 0 or 1 none.
    for (int i = 1; i < impl.options.threads; ++i) {
        workers.emplace_back([&impl] { impl.io.run(); });
    }
    // Returns when no work is left, which takes the loops, the signal wait and the connections all
    // having ended.
    impl.io.run();
    for (auto& worker : workers) {
        worker.join();
    }
    // The order matters: a refresh may still be running on the pool after the I/O threads are
    // done, and it uses the router, so it is waited for before run() returns.
    impl.store_pool->join();
    impl.access_log.reset(); // writes what is queued
}

void Server::stop()
{
    auto& impl = *m_impl;
    // Posted, so a caller on another thread does not touch the acceptor or timers itself. Before
    // run() the request simply waits in the queue, and it is handled once the io_context runs.
    asio::post(impl.control, [&impl] { impl.begin_stop(); });
}

}
