#include "server/http/Server.h"

#include "server/http/AccessLog.h"
#include "server/http/HttpDate.h"
#include "server/http/LikeBuckets.h"
#include "server/http/RequestReader.h"
#include "server/http/RequestTarget.h"
#include "protocol/Scripts.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/status.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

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

std::string_view reason_text(unsigned status)
{
    switch (status) {
    case 413: return "Payload Too Large\n";
    case 431: return "Request Header Fields Too Large\n";
    case 501: return "Not Implemented\n";
    default: return "Bad Request\n";
    }
}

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
    return IncomingRequest { request.method_string(), request.target(), field(request, http::field::if_none_match),
                             field(request, http::field::authorization), request.body() };
}

// The Date header's text, made again once a second per thread.
std::string const& date_now()
{
    thread_local std::time_t shown = 0;
    thread_local std::string text;
    std::time_t const now = std::time(nullptr);
    if (now != shown) {
        shown = now;
        text = http_date(now);
    }
    return text;
}

// The status line and headers of a reply, written out in one piece.
std::string response_head(Reply const& reply, unsigned version, bool keep_alive, std::uint64_t length, bool with_length)
{
    std::string head;
    head.reserve(256);
    head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string(reply.status);
    head += ' ';
    head += std::string_view(http::obsolete_reason(static_cast<http::status>(reply.status)));
    head += "\r\nServer: lumora-server\r\nDate: ";
    head += date_now();
    auto add = [&head](std::string_view name, std::string_view value) {
        head += "\r\n";
        head += name;
        head += ": ";
        head += value;
    };
    if (!reply.content_type.empty()) {
        add("Content-Type", reply.content_type);
    }
    if (!reply.etag.empty()) {
        add("ETag", reply.etag);
    }
    if (reply.last_modified > 0) {
        add("Last-Modified", http_date(reply.last_modified));
    }
    if (!reply.allow.empty()) {
        add("Allow", reply.allow);
    }
    if (reply.retry_after > 0) {
        add("Retry-After", std::to_string(reply.retry_after));
    }
    if (with_length) {
        add("Content-Length", std::to_string(length));
    }
    if (!keep_alive) {
        add("Connection", "close");
    } else if (version == 10) {
        add("Connection", "keep-alive");
    }
    head += "\r\n\r\n";
    return head;
}

}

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
    std::string const top = response_head(reply, version, keep_alive, size, !no_body);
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

asio::awaitable<void> Server::Impl::refuse(Connection& connection, RequestReader& reader, unsigned status,
                                           Clock::time_point started)
{
    Reply reply = Reply::text(std::string(reason_text(status)));
    reply.status = status;
    auto const& request = reader.request();
    beast::error_code ec;
    auto const sent = co_await send(connection, reply, request.version() ? request.version() : 11, false, false, ec);
    log(connection, request.method_string(), request.target(), status, sent, started);
    co_await close_gently(connection);
}

void Server::Impl::log(Connection const& connection, std::string_view method, std::string_view target, unsigned status,
                       std::uint64_t bytes, Clock::time_point started)
{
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
}

std::optional<Reply> Server::Impl::like_limit(IncomingRequest const& request, std::string const& client)
{
    if (request.method != "POST") {
        return std::nullopt;
    }
    auto const target = RequestTarget::parse(request.target);
    if (!target || target->segments.size() != 2 || target->segments[0] != protocol::scripts::folder
        || (target->segments[1] != protocol::scripts::like && target->segments[1] != protocol::scripts::unlike)) {
        return std::nullopt;
    }
    if (auto wait = likes.take(client, now())) {
        return too_many_requests(*wait);
    }
    return std::nullopt;
}

asio::awaitable<Reply> Server::Impl::route(IncomingRequest const& request, std::string const& client)
{
    if (auto limited = like_limit(request, client)) {
        co_return std::move(*limited);
    }
    if (auto quick = router.answer_at_once(request)) {
        co_return std::move(*quick);
    }
    // Everything that waits for the store waits on the store's own threads; the connection's
    // strand goes on serving others meanwhile. The timer is only a signal: the job cancels it
    // (on the strand) when the reply is ready.
    struct Pending {
        explicit Pending(asio::any_io_executor const& executor) : signal(executor, Clock::time_point::max()) { }
        asio::steady_timer signal;
        Reply reply;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>(co_await asio::this_coro::executor);
    if (auto like = router.like_change(request)) {
        // A like waits in the like queue, not on a thread: likes that arrive together are
        // stored together.
        router.submit_like(std::move(*like), [pending](GroupedLikes::Outcome outcome) {
            asio::post(pending->signal.get_executor(), [pending, reply = QueryScripts::like_reply(outcome)]() mutable {
                pending->reply = std::move(reply);
                pending->done = true;
                pending->signal.cancel();
            });
        });
    } else {
        asio::post(*store_pool, [this, pending, &request] {
            Reply reply;
            try {
                reply = router.handle(request);
            } catch (std::exception const& e) {
                std::fprintf(stderr, "lumora-server: a request failed: %s\n", e.what());
                reply = server_error();
            }
            asio::post(pending->signal.get_executor(), [pending, reply = std::move(reply)]() mutable {
                pending->reply = std::move(reply);
                pending->done = true;
                pending->signal.cancel();
            });
        });
    }
    while (!pending->done) {
        beast::error_code ec;
        co_await pending->signal.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    co_return std::move(pending->reply);
}

asio::awaitable<RequestReader::Progress> Server::Impl::read_more(Connection& connection, RequestReader& reader)
{
    auto progress = reader.advance();
    while (progress == RequestReader::Progress::NeedMore) {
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
    if (progress == Progress::NeedMore && reader.buffered() == 0) {
        // Idle: waiting for the next request, which may be closed to make room (see accept_loop).
        connection.deadline = now() + options.idle_timeout;
        set_idle(connection, true);
        beast::error_code ec;
        auto n = co_await receive(connection, reader.prepare(), ec);
        beast::error_code ignored;
        if (ec == asio::error::operation_aborted && connection.closing && connection.socket.available(ignored) > 0) {
            ec = {};
            n = co_await receive(connection, reader.prepare(), ec);
        }
        set_idle(connection, false);
        if (ec || n == 0) {
            co_return false;
        }
        reader.commit(n);
        started = now();
    }
    // The head has a deadline of its own, from its first byte, that no byte moves; the whole
    // request has the read timeout.
    connection.client = address_text(connection.peer);
    connection.deadline = started + std::min(options.head_timeout, options.read_timeout);
    set_head(connection, true);
    progress = co_await read_more(connection, reader);
    set_head(connection, false);
    connection.deadline = started + options.read_timeout;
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
            co_await send_pieces(
                connection, request.version() == 10 ? "HTTP/1.0 100 Continue\r\n\r\n" : "HTTP/1.1 100 Continue\r\n\r\n",
                {}, false, ec);
            if (ec) {
                co_return false;
            }
            connection.deadline = now() + options.read_timeout;
        }
        progress = co_await read_more(connection, reader);
    }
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
    bool const keep_alive = request.keep_alive() && !stopping.load() && !connection.closing;
    beast::error_code ec;
    auto const sent
        = co_await send(connection, reply, request.version(), request.method() == http::verb::head, keep_alive, ec);
    log(connection, request.method_string(), request.target(), reply.status, sent, started);
    reader.next();
    co_return keep_alive && !ec;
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

asio::awaitable<void> Server::Impl::accept_loop()
{
    for (;;) {
        beast::error_code ec;
        tcp::socket socket
            = co_await acceptor.async_accept(asio::make_strand(io), asio::redirect_error(asio::use_awaitable, ec));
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
            release(peer);
            socket.close(ec);
            continue;
        }
        active.fetch_add(1);
        auto connection = std::make_shared<Connection>(std::move(socket));
        connection->peer = peer;
        auto executor = connection->socket.get_executor();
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
        if (!refreshing.exchange(true)) {
            asio::post(*store_pool, [this] {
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
    if (impl->options.stop_on_signals) {
        impl->signals.add(SIGINT, ec);
        impl->signals.add(SIGTERM, ec);
    }
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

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
    for (int i = 1; i < impl.options.threads; ++i) {
        workers.emplace_back([&impl] { impl.io.run(); });
    }
    impl.io.run();
    for (auto& worker : workers) {
        worker.join();
    }
    impl.store_pool->join();
    impl.access_log.reset(); // writes what is queued
}

void Server::stop()
{
    auto& impl = *m_impl;
    asio::post(impl.control, [&impl] { impl.begin_stop(); });
}

}
