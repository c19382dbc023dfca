// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServerImpl.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdio>
#include <exception>
#include <vector>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

void Server::Impl::set_idle(Connection& connection, bool idle)
{
    connection.idle = idle;
    std::lock_guard lock(connections_mutex);
    if (idle && !connection.listed_idle) {
        connection.idle_place = idle_order.insert(idle_order.end(), connection.shared_from_this());
        connection.listed_idle = true;
    } else if (!idle && connection.listed_idle) {
        idle_order.erase(connection.idle_place);
        connection.listed_idle = false;
    }
}

bool Server::Impl::close_longest_idle()
{
    std::shared_ptr<Connection> chosen;
    {
        std::lock_guard lock(connections_mutex);
        if (idle_order.empty()) {
            return false;
        }
        chosen = idle_order.front();
        idle_order.pop_front();
        chosen->listed_idle = false;
    }
    end_when_idle(chosen);
    return true;
}

void Server::Impl::set_head(Connection& connection, bool arriving)
{
    std::lock_guard lock(connections_mutex);
    if (arriving && !connection.listed_head) {
        connection.head_place = head_order.insert(head_order.end(), connection.shared_from_this());
        connection.listed_head = true;
    } else if (!arriving && connection.listed_head) {
        head_order.erase(connection.head_place);
        connection.listed_head = false;
    }
}

bool Server::Impl::close_slowest_head()
{
    // With no idle connection to close, the head that has been arriving the longest goes: a
    // client that trickles its request holds a place no longer than anyone else would.
    std::shared_ptr<Connection> chosen;
    {
        std::lock_guard lock(connections_mutex);
        if (head_order.empty()) {
            return false;
        }
        chosen = head_order.front();
        head_order.pop_front();
        chosen->listed_head = false;
    }
    asio::post(chosen->socket.get_executor(), [chosen] {
        beast::error_code ec;
        chosen->socket.close(ec);
    });
    return true;
}

bool Server::Impl::admit(asio::ip::address const& peer)
{
    if (options.max_connections_per_address == 0 || options.trusted_proxies.trusts(peer)) {
        return true; // a proxy in front carries many clients on its connections
    }
    std::lock_guard lock(connections_mutex);
    auto& open = per_address[address_text(peer)];
    if (open >= options.max_connections_per_address) {
        return false;
    }
    ++open;
    return true;
}

void Server::Impl::release(asio::ip::address const& peer)
{
    if (options.max_connections_per_address == 0 || options.trusted_proxies.trusts(peer)) {
        return;
    }
    std::lock_guard lock(connections_mutex);
    auto found = per_address.find(address_text(peer));
    if (found != per_address.end() && --found->second == 0) {
        per_address.erase(found);
    }
}

void Server::Impl::end_when_idle(std::shared_ptr<Connection> const& connection)
{
    // The wait for the next request is cancelled rather than the socket closed: the reactor may
    // already have read a request that the connection has not yet seen, and that one, like one
    // still waiting in the socket, is answered before the connection ends (see serve_one).
    asio::post(connection->socket.get_executor(), [connection] {
        if (connection->idle && connection->socket.is_open()) {
            connection->closing = true;
            beast::error_code ec;
            connection->socket.cancel(ec);
        }
    });
}

asio::awaitable<void> Server::Impl::watch(std::shared_ptr<Connection> connection)
{
    // Closes the connection when its deadline has passed; checked every tick, so that setting a
    // deadline costs no timer operation.
    while (connection->socket.is_open()) {
        connection->watchdog.expires_after(tick);
        beast::error_code ec;
        co_await connection->watchdog.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (!connection->socket.is_open() || ec == asio::error::operation_aborted) {
            co_return;
        }
        if (now() >= connection->deadline) {
            connection->socket.close(ec);
            co_return;
        }
    }
}

asio::awaitable<void> Server::Impl::session(std::shared_ptr<Connection> connection)
{
    {
        std::lock_guard lock(connections_mutex);
        connections.insert(connection);
    }
    ScopeExit done([&] {
        beast::error_code ignored;
        connection->socket.close(ignored);
        connection->watchdog.cancel();
        {
            std::lock_guard lock(connections_mutex);
            if (connection->listed_idle) {
                idle_order.erase(connection->idle_place);
                connection->listed_idle = false;
            }
            if (connection->listed_head) {
                head_order.erase(connection->head_place);
                connection->listed_head = false;
            }
            connections.erase(connection);
        }
        release(connection->peer);
        active.fetch_sub(1);
    });

    beast::error_code ec;
    connection->socket.set_option(tcp::no_delay(true), ec);
    connection->socket.non_blocking(true, ec);
    asio::co_spawn(connection->socket.get_executor(), watch(connection), asio::detached);

    RequestReader reader(options.header_limit, options.body_limit);
    bool failed = false;
    for (;;) {
        bool keep_going = false;
        try {
            keep_going = co_await serve_one(*connection, reader);
        } catch (std::exception const& e) {
            std::fprintf(stderr, "lumora-server: a connection ended on an error: %s\n", e.what());
            failed = true;
        }
        if (failed || !keep_going || !connection->socket.is_open()) {
            break;
        }
        // On stop the connection ends once nothing more has arrived: a request already in the
        // socket (sent while the last answer went out) is answered first.
        beast::error_code unused;
        if (stopping.load() && reader.buffered() == 0 && connection->socket.available(unused) == 0) {
            break;
        }
    }
    if (failed && connection->socket.is_open()) {
        Reply reply = Reply::text("Bad Request\n");
        reply.status = 400;
        beast::error_code ignored;
        co_await send(*connection, reply, 11, false, false, ignored);
        co_await close_gently(*connection);
    }
    connection->socket.shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> Server::Impl::close_gently(Connection& connection)
{
    // Shut our side, then read and drop what the client is still sending for a moment: closing
    // with unread bytes would reset the connection and the client could lose the answer.
    beast::error_code ec;
    connection.socket.shutdown(tcp::socket::shutdown_send, ec);
    connection.deadline = now() + std::min(options.idle_timeout, std::chrono::milliseconds(2000));
    std::vector<char> scrap(std::size_t { 16 } * 1024);
    std::size_t drained = 0;
    while (!ec && drained < std::size_t { 1024 } * 1024) {
        auto const n = co_await receive(connection, asio::buffer(scrap), ec);
        if (n == 0) {
            break;
        }
        drained += n;
    }
    connection.socket.close(ec);
}

}
