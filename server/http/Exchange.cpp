// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServerImpl.h"

#include "server/http/Metrics.h"
#include "server/http/ReplyHead.h"

#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/string.hpp>

#include <cstdio>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Carries one request over a connection from its first byte to its log line. serve_one waits for
// the request, reads head and body through read_more, has it routed and sends the reply, while
// refuse answers what the reader turned down. Each stage sets the connection's deadline, which the
// watch coroutine started by session enforces by closing the socket, so a stalled receive ends
// with an error. The bool that serve_one returns tells session whether to call it again with the
// same reader, which may already hold bytes of the next request.
std::string_view reason_text(unsigned status)
{
    switch (status) {
    case 413: return "Payload Too Large\n";
    case 431: return "Request Header Fields Too Large\n";
    case 501: return "Not Implemented\n";
    default: return "Bad Request\n";
    }
}

// The view points into the request's own storage, so it must not outlive the request. A field that
// is absent gives nullopt, while one sent with no value gives an empty view.
std::optional<std::string_view> field(RequestReader::Request const& request, http::field name)
{
    auto found = request.find(name);
    if (found == request.end()) {
        return std::nullopt;
    }
    return found->value();
}

std::optional<std::string_view> field_named(RequestReader::Request const& request, std::string_view name)
{
    auto found = request.find(name);
    if (found == request.end()) {
        return std::nullopt;
    }
    return found->value();
}

IncomingRequest incoming_of(RequestReader::Request const& request)
{
    return IncomingRequest { request.method_string(),
                             request.target(),
                             field(request, http::field::if_none_match),
                             field(request, http::field::authorization),
                             request.body(),
                             field(request, http::field::accept_encoding) };
}

}

asio::awaitable<void> Server::Impl::refuse(Connection& connection, RequestReader& reader, unsigned status,
                                           Clock::time_point started)
{
    Reply reply = Reply::text(std::string(reason_text(status)));
    reply.status = status;
    auto const& request = reader.request();
    beast::error_code ec;
    // A request refused before its version was read has version 0; it is answered as HTTP/1.1,
    // written 11. Keep-alive is false because the connection closes next.
    auto const sent = co_await send(connection, reply, request.version() ? request.version() : 11, false, false, ec);
    log(connection, request.method_string(), request.target(), status, sent, started);
    co_await close_gently(connection);
}

void Server::Impl::log(Connection const& connection, std::string_view method, std::string_view target, unsigned status,
                       std::uint64_t bytes, Clock::time_point started)
{
    // Cast down to whole milliseconds, so 2.9 ms is logged as 2; the metrics below get the uncut
    // duration.
    auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started);
    std::string line;
    line.reserve(connection.client.size() + method.size() + target.size() + 32);
    line += connection.client.empty() ? std::string_view("-") : std::string_view(connection.client);
    line += ' ';
    line += method.empty() ? std::string_view("-") : method;
    line += ' ';
    line += target.empty() ? std::string_view("-") : target;
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    line += ' ';
    line += std::to_string(elapsed.count());
    access_log->write(std::move(line));
    if (options.metrics != nullptr) {
        options.metrics->record(Metrics::route_of(target), status, now() - started);
    }
}

// Reads until the reader reports something other than NeedMore. Getting NeedMore back therefore
// means that the input ended, failed or was given up for a stop, and serve_one then closes without
// an answer.
asio::awaitable<RequestReader::Progress> Server::Impl::read_more(Connection& connection, RequestReader& reader)
{
    auto progress = reader.advance();
    while (progress == RequestReader::Progress::NeedMore) {
        // A stop abandons only a request that has not begun; one partly read is still finished.
        if (!reader.request_begun() && stopping.load()) {
            co_return progress;
        }
        auto const room = reader.prepare();
        beast::error_code ec;
        auto const n = co_await receive(connection, room, ec);
        if (ec || n == 0) {
            co_return progress;
        }
        reader.commit(n);
        progress = reader.advance();
    }
    co_return progress;
}

asio::awaitable<bool> Server::Impl::serve_one(Connection& connection, RequestReader& reader)
{
    using Progress = RequestReader::Progress;
    Clock::time_point started = now();
    auto progress = reader.advance();
    // Bytes left over from the previous read belong to the next request, so the idle wait is
    // skipped when there are any.
    if (progress == Progress::NeedMore && reader.buffered() == 0) {
        // Idle: waiting for the next request, which may be closed to make room (see accept_loop).
        connection.deadline = now() + options.idle_timeout;
        set_idle(connection, true);
        beast::error_code ec;
        auto n = co_await receive(connection, reader.prepare(), ec);
        beast::error_code ignored;
        // end_when_idle cancels this wait after setting closing. If a request reached the socket
        // meanwhile, it is read and answered, and closing then keeps the reply from offering
        // another.
        if (ec == asio::error::operation_aborted && connection.closing && connection.socket.available(ignored) > 0) {
            ec = {};
            n = co_await receive(connection, reader.prepare(), ec);
        }
        // Taken off the idle list before any return and before the request is handled, so that
        // close_longest_idle cannot pick a busy connection.
        set_idle(connection, false);
        if (ec || n == 0) {
            co_return false;
        }
        reader.commit(n);
        // The time spent idle counts neither towards the deadlines below nor in the logged
        // duration.
        started = now();
    }
    // The head has a deadline of its own, from its first byte, that no byte moves; the whole
    // request has the read timeout.
    connection.client = address_text(connection.peer);
    // With a head limit of 10 s and a read limit of 30 s, the head must be in by started + 10 s;
    // the deadline then moves to started + 30 s for the body.
    connection.deadline = started + std::min(options.head_timeout, options.read_timeout);
    set_head(connection, true);
    progress = co_await read_more(connection, reader);
    set_head(connection, false);
    connection.deadline = started + options.read_timeout;
    // Forwarding headers can be read only once the head is whole. Until then client holds the
    // peer's own address, which is what a request refused in its head is logged with.
    if (progress == Progress::Header || progress == Progress::Complete) {
        auto const& request = reader.request();
        connection.client = address_text(options.trusted_proxies.client_of(
            connection.peer, field_named(request, "X-Real-IP"), field_named(request, "X-Forwarded-For")));
    }
    if (progress == Progress::Header) {
        auto const& request = reader.request();
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            // A request that its header already refuses gets its answer now, not an invitation to
            // send a body that would be refused.
            if (auto refusal = router.refusal_before_body(incoming_of(request))) {
                beast::error_code ec;
                auto const sent = co_await send(connection, *refusal, request.version(), false, false, ec);
                log(connection, request.method_string(), request.target(), refusal->status, sent, started);
                co_await close_gently(connection);
                co_return false;
            }
            beast::error_code ec;
            std::string const invitation = continue_head(request.version());
            co_await send_pieces(connection, invitation, {}, false, ec);
            if (ec) {
                co_return false;
            }
            // The client held its body back until invited, so the read timeout starts afresh here.
            connection.deadline = now() + options.read_timeout;
        }
        progress = co_await read_more(connection, reader);
    }
    // Either call of read_more may end in a refusal, so this check follows both.
    if (progress == Progress::Refused) {
        if (reader.threw()) {
            std::fprintf(stderr, "lumora-server: a request could not be read: %s\n", reader.failure().c_str());
        }
        co_await refuse(connection, reader, reader.refusal(), started);
        co_return false;
    }
    if (progress != Progress::Complete) {
        co_return false; // the client closed or went quiet before its request was whole
    }

    auto const& request = reader.request();
    IncomingRequest const incoming = incoming_of(request);
    Reply reply = co_await route(incoming, connection.client);
    // Worked out after routing, so a stop or close request that came while the reply was being
    // made still ends the connection.
    bool const keep_alive = request.keep_alive() && !stopping.load() && !connection.closing;
    beast::error_code ec;
    auto const sent
        = co_await send(connection, reply, request.version(), request.method() == http::verb::head, keep_alive, ec);
    log(connection, request.method_string(), request.target(), reply.status, sent, started);
    // Comes after the log line, whose method and target are views into the request held by the
    // reader.
    reader.next();
    co_return keep_alive && !ec;
}

}
