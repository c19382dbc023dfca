// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServerImpl.h"

#include "server/http/ReplyHead.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

asio::awaitable<std::size_t> Server::Impl::receive(Connection& connection, asio::mutable_buffer room,
                                                   beast::error_code& ec)
{
    // Asio's own read: it tries the socket first only when the last read did not drain it, and
    // waits in the reactor without re-arming the descriptor (which a plain wait would do).
    co_return co_await connection.socket.async_read_some(room, asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<std::uint64_t> Server::Impl::send_pieces(Connection& connection, std::string_view head,
                                                         std::string_view body, bool more, beast::error_code& ec)
{
    // Header and body go out together in one sendmsg; each piece of progress restarts the write
    // timeout, so a slow reader that keeps reading is not cut off.
    std::uint64_t sent = 0;
    std::uint64_t const total = head.size() + body.size();
    connection.deadline = now() + options.write_timeout;
    while (sent < total) {
        iovec pieces[2];
        int count = 0;
        if (sent < head.size()) {
            pieces[count++] = { const_cast<char*>(head.data() + sent), head.size() - sent };
            if (!body.empty()) {
                pieces[count++] = { const_cast<char*>(body.data()), body.size() };
            }
        } else {
            auto const offset = sent - head.size();
            pieces[count++] = { const_cast<char*>(body.data() + offset), body.size() - offset };
        }
        msghdr message {};
        message.msg_iov = pieces;
        message.msg_iovlen = static_cast<std::size_t>(count);
        auto const n = ::sendmsg(connection.socket.native_handle(), &message, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
        if (n > 0) {
            sent += static_cast<std::uint64_t>(n);
            connection.deadline = now() + options.write_timeout;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            ec.assign(errno, beast::system_category());
            break;
        }
        co_await connection.socket.async_wait(tcp::socket::wait_write, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            break;
        }
    }
    co_return sent;
}

asio::awaitable<std::uint64_t> Server::Impl::send_file(Connection& connection, int fd, std::uint64_t size,
                                                       beast::error_code& ec)
{
    off_t offset = 0;
    connection.deadline = now() + options.write_timeout;
    while (static_cast<std::uint64_t>(offset) < size) {
        auto const left = size - static_cast<std::uint64_t>(offset);
        auto const n = ::sendfile(connection.socket.native_handle(), fd, &offset,
                                  static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30)));
        if (n > 0) {
            connection.deadline = now() + options.write_timeout;
            continue;
        }
        if (n == 0) {
            ec = asio::error::eof; // the file became shorter while it was sent
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            ec.assign(errno, beast::system_category());
            break;
        }
        co_await connection.socket.async_wait(tcp::socket::wait_write, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            break;
        }
    }
    co_return static_cast<std::uint64_t>(offset);
}

asio::awaitable<std::uint64_t> Server::Impl::send(Connection& connection, Reply& reply, unsigned version, bool head,
                                                  bool keep_alive, beast::error_code& ec)
{
    auto const size = reply.body_size();
    bool const no_body = reply.status == 204 || reply.status == 304;
    std::string const top = reply_head(reply, version, keep_alive, size, !no_body);
    if (head || no_body) {
        co_await send_pieces(connection, top, {}, false, ec);
        co_return 0;
    }
    if (auto* text = std::get_if<std::string>(&reply.body)) {
        auto const sent = co_await send_pieces(connection, top, *text, false, ec);
        co_return sent > top.size() ? sent - top.size() : 0;
    }
    if (auto* shared = std::get_if<std::shared_ptr<std::string const>>(&reply.body)) {
        // The shared text outlives the write: `reply` holds it until this coroutine returns.
        std::string_view const body = *shared ? std::string_view(**shared) : std::string_view();
        auto const sent = co_await send_pieces(connection, top, body, false, ec);
        co_return sent > top.size() ? sent - top.size() : 0;
    }
    int const fd = std::holds_alternative<SharedFile>(reply.body) ? std::get<SharedFile>(reply.body).fd->get()
                                                                  : std::get<OpenFile>(reply.body).fd.get();
    // MSG_MORE: the header waits for the file's first bytes and leaves in the same packet; the
    // file goes from the page cache to the socket without being copied through us.
    co_await send_pieces(connection, top, {}, true, ec);
    if (ec) {
        co_return 0;
    }
    co_return co_await send_file(connection, fd, size, ec);
}

}
