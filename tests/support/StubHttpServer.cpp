// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/StubHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace lumora::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t max_head_bytes = std::size_t { 64 } * 1024;
constexpr std::size_t max_body_bytes = std::size_t { 64 } * 1024 * 1024;

bool iequals(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of one hex digit in either case, or -1 for any other character, which form_decode()
// uses to spot a broken escape.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a space, %XX a byte; a broken escape is kept as it is.
std::string form_decode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // Only a literal plus becomes a space; an escaped one comes out of the branch below as
            // a plus.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, the plus sign. The two digits are then skipped, and
            // the loop's own step skips the percent sign.
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

char const* reason_phrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // A status not listed still gets a well-formed status line, such as "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

// HTTP allows no body after these statuses, so serve() leaves out the body and its Content-Type
// and Content-Length; a client would take stray body bytes for the start of the next response.
bool has_no_body(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

bool send_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the whole test process. A send may take only part of the data, so the
        // loop goes on with the rest.
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}

// One accepted connection and the thread that serves it.
struct StubHttpServer::Connection {
    // Stays open until the thread has been joined, so the number cannot be reused for another
    // socket while the thread still uses it.
    int fd = -1;
    std::thread thread;
    // Set by the thread as its last step, which tells reap_finished() that joining it will not
    // block for long.
    std::atomic<bool> finished { false };
};

// Names match without regard to case. The first match wins when a header is repeated, and an
// absent header reads the same as an empty one.
std::string StubHttpServer::Request::header(std::string_view name) const
{
    for (auto const& [key, value] : headers)
        if (iequals(key, name))
            return value;
    return {};
}

// Splits first and decodes afterwards, so an escaped "&" or "=" stays part of its name or value.
// Order and duplicates are kept: "a=1&&b&a=2" gives (a, 1), (b, empty), (a, 2).
StubHttpServer::Fields StubHttpServer::Request::form() const
{
    Fields fields;
    std::string_view rest = body;
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view {} : rest.substr(amp + 1);
        if (pair.empty())
            continue;
        // Only the first "=" separates, so "k=x=y" has the value "x=y".
        auto eq = pair.find('=');
        if (eq == std::string_view::npos)
            fields.emplace_back(form_decode(pair), std::string {});
        else
            fields.emplace_back(form_decode(pair.substr(0, eq)), form_decode(pair.substr(eq + 1)));
    }
    return fields;
}

// Decodes the body anew on each call and returns the first match. Unlike header(), it compares
// names with regard to case.
std::string StubHttpServer::Request::form_value(std::string_view name) const
{
    for (auto const& [key, value] : form())
        if (key == name)
            return value;
    return {};
}

StubHttpServer::Reply StubHttpServer::Reply::text(std::string body, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

StubHttpServer::Reply StubHttpServer::Reply::bytes(std::string body, std::string content_type, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

// serve() then waits with no time limit, until the client goes away or the server stops.
StubHttpServer::Reply StubHttpServer::Reply::never()
{
    Reply r;
    r.never_answer = true;
    return r;
}

StubHttpServer::Reply StubHttpServer::Reply::endless_chunks(std::string chunk, std::string content_type)
{
    Reply r;
    r.body = std::move(chunk);
    r.content_type = std::move(content_type);
    r.endless = true;
    return r;
}

// Returns a changed copy, as held_by() does, so the two can be chained on one reply and the
// original stays as it was.
StubHttpServer::Reply StubHttpServer::Reply::after(std::chrono::milliseconds wait) const
{
    Reply r = *this;
    r.delay = wait;
    return r;
}

// Copies of the reply share the one gate, so a single open() releases all requests held by it.
StubHttpServer::Reply StubHttpServer::Reply::held_by(std::shared_ptr<Gate> until_open) const
{
    Reply r = *this;
    r.gate = std::move(until_open);
    return r;
}

StubHttpServer::StubHttpServer()
{
    m_wake_fd = ::eventfd(0, EFD_CLOEXEC);
    m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_wake_fd < 0 || m_listen_fd < 0) {
        std::perror("StubHttpServer: socket");
        std::abort();
    }
    int one = 1;
    ::setsockopt(m_listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen_fd, 256) != 0
        || ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("StubHttpServer: bind/listen on 127.0.0.1");
        std::abort();
    }
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses the descriptors set up above.
    m_acceptor = std::thread([this] { accept_loop(); });
}

StubHttpServer::~StubHttpServer() { stop(); }

std::string StubHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

// Leading slashes are dropped and exactly one is put back, so "a", "/a" and "//a" all give the
// same URL.
std::string StubHttpServer::url(std::string_view path) const
{
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return base_url() + "/" + std::string(path);
}

void StubHttpServer::reply(std::string method, std::string path, int status, std::string body, std::string content_type)
{
    reply(std::move(method), std::move(path), Reply::bytes(std::move(body), std::move(content_type), status));
}

void StubHttpServer::reply(std::string method, std::string path, Reply reply)
{
    // The handler owns the reply and hands out a copy per request, so the answer stays the same
    // however often it is asked for.
    on(std::move(method), std::move(path), [reply = std::move(reply)](Request const&) { return reply; });
}

// Registering the same method and path again replaces the earlier handler. The path is matched
// without its query, so it should be given without one.
void StubHttpServer::on(std::string method, std::string path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_exact[{ std::move(method), std::move(path) }] = std::move(handler);
}

void StubHttpServer::on_prefix(std::string method, std::string prefix, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_prefixes[{ std::move(method), std::move(prefix) }] = std::move(handler);
}

std::vector<StubHttpServer::Request> StubHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t StubHttpServer::count(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.path == path; }));
}

std::size_t StubHttpServer::count(std::string_view method, std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_requests.begin(), m_requests.end(), [&](Request const& r) { return r.method == method && r.path == path; }));
}

std::size_t StubHttpServer::abandoned() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

// Resets the abandoned count as well, so both counts start afresh together.
void StubHttpServer::clear_requests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_abandoned = 0;
}

// True once at least n requests for the path are recorded, false on timeout. Requests are recorded
// before their handler runs, so this can succeed while the reply is still held back.
bool StubHttpServer::wait_for_count(std::string_view path, std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                                      [&](Request const& r) { return r.path == path; }))
            >= n;
    });
}

bool StubHttpServer::wait_for_abandoned(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_abandoned >= n; });
}

void StubHttpServer::stop()
{
    // The first call does the work; later ones, such as the destructor's after an explicit stop(),
    // return at once. The flag is set before the wake-up below, so a thread that wakes finds it
    // set.
    if (m_stopping.exchange(true))
        return;
    std::uint64_t one = 1;
    // No thread reads this descriptor back, so it stays readable and wakes the acceptor and every
    // connection thread that polls it.
    [[maybe_unused]] auto written = ::write(m_wake_fd, &one, sizeof one);
    // Joined before the connections are collected: once the acceptor is gone, nothing can add to
    // the list.
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::unique_ptr<Connection>> connections;
    {
        // The list is taken out under the lock, but the joins below run without it, because a
        // connection thread may itself need m_mutex to finish.
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    // Shutting the sockets down also ends a send that waits on a client that does not read.
    for (auto& c : connections)
        ::shutdown(c->fd, SHUT_RDWR);
    for (auto& c : connections) {
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
    ::close(m_listen_fd);
    ::close(m_wake_fd);
    // A client that still has the address is refused, never answered by a server that took the port.
    m_left_port = ReservedPort(m_port);
}

// Called only from the acceptor thread, before it adds a new connection. Finished threads thus
// wait for the next accept or for stop() to be joined and have their sockets closed.
void StubHttpServer::reap_finished()
{
    std::vector<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        // Running connections move to the front and finished ones to the back, where they are cut
        // off and moved out. Joining and closing then happen without the lock.
        auto it = std::stable_partition(m_connections.begin(), m_connections.end(),
                                        [](auto const& c) { return !c->finished.load(); });
        std::move(it, m_connections.end(), std::back_inserter(done));
        m_connections.erase(it, m_connections.end());
    }
    for (auto& c : done) {
        c->thread.join();
        ::close(c->fd);
    }
}

void StubHttpServer::accept_loop()
{
    for (;;) {
        pollfd fds[2] = { { m_listen_fd, POLLIN, 0 }, { m_wake_fd, POLLIN, 0 } };
        int ready = ::poll(fds, 2, -1);
        // Checked before anything else, because the wake-up from stop() makes poll return like any
        // other event.
        if (m_stopping)
            return;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        reap_finished();
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The list holds pointers, so this reference stays valid when the vector grows and moves
        // its elements.
        Connection& c = *connection;
        {
            std::lock_guard lock(m_mutex);
            m_connections.push_back(std::move(connection));
        }
        // The thread member is assigned after the connection is already listed. That works because
        // only this acceptor thread reaps, and stop() joins the acceptor before it looks at any
        // connection's thread.
        c.thread = std::thread([this, &c] {
            serve(c);
            ::shutdown(c.fd, SHUT_RDWR);
            // The shutdown above tells the client at once that the connection is over, while the
            // descriptor itself is closed later by whoever joins this thread.
            c.finished = true;
        });
    }
}

namespace {

// A blocking read stream over the connection's socket for Beast's parser. A read also ends when
// the server stops (the wake descriptor), and `gone` then tells that the client or the server
// ended the connection, not a malformed request.
struct SocketStream {
    int fd = -1;
    int wake_fd = -1;
    std::atomic<bool> const* stopping = nullptr;
    bool gone = false;

    template<typename Buffers>
    std::size_t read_some(Buffers const& buffers, beast::error_code& ec)
    {
        ec = {};
        for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers); ++it) {
            asio::mutable_buffer buffer = *it;
            if (buffer.size() == 0)
                continue;
            // Fills only the first buffer that has room; a short read is allowed, and the parser
            // asks again when it needs more.
            std::size_t got = receive(buffer.data(), buffer.size(), -1);
            if (got == 0)
                ec = asio::error::eof;
            return got;
        }
        return 0;
    }

    // Beast requires a synchronous read stream to have this throwing form beside the one with an
    // error code.
    template<typename Buffers>
    std::size_t read_some(Buffers const& buffers)
    {
        beast::error_code ec;
        std::size_t got = read_some(buffers, ec);
        if (ec)
            throw beast::system_error(ec);
        return got;
    }

    // Waits up to `timeout_ms` (-1: no limit) for bytes, also for `extra_fd` (-1: none) to become
    // readable. 0 bytes: gone, timed out (`timed_out`) or `extra_fd` ready (`extra_ready`).
    std::size_t receive(void* into, std::size_t size, int timeout_ms, int extra_fd = -1, bool* timed_out = nullptr,
                        bool* extra_ready = nullptr)
    {
        for (;;) {
            // Tested before each poll, so a stop is noticed even when the client keeps sending.
            if (stopping->load()) {
                gone = true;
                return 0;
            }
            pollfd fds[3] = { { fd, POLLIN, 0 }, { wake_fd, POLLIN, 0 }, { extra_fd, POLLIN, 0 } };
            int ready = ::poll(fds, extra_fd >= 0 ? 3 : 2, timeout_ms);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || stopping->load() || (fds[1].revents & POLLIN)) {
                gone = true;
                return 0;
            }
            if (ready == 0) {
                if (timed_out)
                    *timed_out = true;
                return 0;
            }
            // The extra descriptor counts only when the socket has nothing to report, so a client
            // that hung up is noticed before an opened gate.
            if (extra_fd >= 0 && (fds[2].revents & POLLIN) && !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (extra_ready)
                    *extra_ready = true;
                return 0;
            }
            ssize_t got = ::recv(fd, into, size, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // A client that closes just its sending side also counts as gone, since recv returns 0
            // for that too.
            if (got <= 0) {
                gone = true;
                return 0;
            }
            return static_cast<std::size_t>(got);
        }
    }
};

// Reads what the client sends while its reply waits into the parser's buffer (a pipelined
// request), so the wait notices a client that goes away. False when it went.
bool read_while_waiting(SocketStream& stream, beast::flat_buffer& buffer, int timeout_ms, int extra_fd, bool& timed_out,
                        bool& extra_ready)
{
    auto space = buffer.prepare(std::size_t { 16 } * 1024);
    std::size_t got = stream.receive(space.data(), space.size(), timeout_ms, extra_fd, &timed_out, &extra_ready);
    // Commits 0 bytes on a timeout or an opened gate, which leaves the buffer as it was. Bytes
    // that did arrive stay there for the next request's parser.
    buffer.commit(got);
    return !stream.gone;
}

}

// An eventfd is used so that a held reply can poll the gate together with its client's socket,
// which a condition variable would not allow.
StubHttpServer::Gate::Gate() : m_fd(::eventfd(0, EFD_CLOEXEC)) { }

StubHttpServer::Gate::~Gate()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StubHttpServer::Gate::open()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_open)
            return;
        // Set before the descriptor is written, so a reply woken by it finds is_open() true and
        // goes on.
        m_open = true;
    }
    // Never read back: the descriptor stays readable, so every waiter, present and later, passes.
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_fd, &one, sizeof one);
    m_changed.notify_all();
}

bool StubHttpServer::Gate::is_open() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

std::size_t StubHttpServer::Gate::holding() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

// Lets a test wait until n replies have really reached the gate before it acts. Replies still in
// their delay are not counted.
bool StubHttpServer::Gate::wait_until_holding(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_holding >= n; });
}

// Takes +1 when a reply starts to wait at the gate and -1 when it stops, whether released or
// abandoned; serve() pairs the two.
void StubHttpServer::Gate::hold(int change)
{
    {
        std::lock_guard lock(m_mutex);
        m_holding = static_cast<std::size_t>(static_cast<long>(m_holding) + change);
    }
    m_changed.notify_all();
}

void StubHttpServer::serve(Connection& c)
{
    SocketStream stream { c.fd, m_wake_fd, &m_stopping };
    // Outlives the single request: it may already hold the start of the next one, which a fresh
    // buffer would lose.
    beast::flat_buffer buffer;
    auto const fail = [&](int status) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(c.fd, head);
    };

    for (;;) {
        // A parser handles one message only, so each request on the connection gets a new one with
        // the limits set again.
        http::request_parser<http::string_body> parser;
        parser.header_limit(max_head_bytes);
        parser.body_limit(max_body_bytes);
        beast::error_code ec;
        http::read_header(stream, buffer, parser, ec);
        // The client closed the connection or the server is stopping, so there is nobody to send
        // an error to.
        if (stream.gone || ec == http::error::end_of_stream)
            return;
        if (ec)
            return fail(ec == http::error::header_limit ? 431 : 400);
        // Such a client may hold its body back until it sees this interim answer, so it must go
        // out before the body is read.
        if (iequals(parser.get()[http::field::expect], "100-continue"))
            send_all(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
        // Goes on with the same parser, whose head is complete, and reads the body that belongs to
        // it.
        http::read(stream, buffer, parser, ec);
        if (stream.gone)
            return;
        if (ec)
            return fail(ec == http::error::body_limit ? 413 : 400);

        auto const& message = parser.get();
        Request request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        auto q = request.target.find('?');
        // For "/a?x=1" the path is "/a" and the query "x=1". Without a "?" the position is npos,
        // so the path is the whole target.
        request.path = request.target.substr(0, q);
        request.query = q == std::string::npos ? std::string {} : request.target.substr(q + 1);
        for (auto const& field : message)
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        request.body = message.body();
        bool const keep_alive = message.keep_alive();

        // Before answer(), so a handler or a waiting test already sees this request in the log.
        record(request);
        Reply reply = answer(request);

        // The delay first, then the gate; a client that goes away meanwhile is counted.
        auto const deadline = std::chrono::steady_clock::now() + reply.delay;
        bool held = false;
        auto const stop_holding = [&] {
            if (held)
                reply.gate->hold(-1);
            held = false;
        };
        // Each round works out afresh what is still to wait for: the rest of the delay, then the
        // gate, then nothing. Arriving client bytes merely start another round. A never_answer
        // reply keeps both values at -1 and leaves the loop only when the connection ends.
        for (;;) {
            int timeout_ms = -1;
            int gate_fd = -1;
            if (!reply.never_answer) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                  - std::chrono::steady_clock::now());
                // The rest is cut to whole milliseconds, so less than 1 ms counts as elapsed.
                if (left.count() > 0) {
                    timeout_ms = static_cast<int>(left.count());
                } else if (reply.gate && !reply.gate->is_open()) {
                    gate_fd = reply.gate->m_fd;
                    // Counted once per reply, however many rounds it spends at the gate.
                    if (!held)
                        reply.gate->hold(+1);
                    held = true;
                } else {
                    break;
                }
            }
            bool timed_out = false;
            bool gate_opened = false;
            if (!read_while_waiting(stream, buffer, timeout_ms, gate_fd, timed_out, gate_opened)) {
                stop_holding();
                // Connections ended by stop() are not counted, since the client did not give up on
                // them.
                if (!m_stopping) {
                    std::lock_guard lock(m_mutex);
                    ++m_abandoned;
                }
                m_changed.notify_all();
                return;
            }
        }
        stop_holding();

        if (reply.endless) {
            send_endlessly(c.fd, reply);
            return;
        }
        // An announced length may differ from the body on purpose. With 100 announced and a body
        // of 10 bytes, the client gets 10 and then a closed connection, as in a broken download.
        bool const cut_off = reply.announced_length.has_value();
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
        bool const bodiless = has_no_body(reply.status);
        if (!bodiless) {
            out += "Content-Type: " + reply.content_type + "\r\n";
            out += "Content-Length: " + std::to_string(cut_off ? *reply.announced_length : reply.body.size()) + "\r\n";
        }
        for (auto const& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        if (!keep_alive || cut_off)
            out += "Connection: close\r\n";
        out += "\r\n";
        // A HEAD request gets the same headers, with the length the body would have, but no body.
        if (!bodiless && request.method != "HEAD")
            out += reply.body;
        if (!send_all(c.fd, out) || !keep_alive || cut_off)
            return;
    }
}

void StubHttpServer::send_endlessly(int fd, Reply const& reply)
{
    std::string const head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status)
        + "\r\nContent-Type: " + reply.content_type + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    std::string chunk;
    char size[32];
    // Chunk sizes are written in hex: a body of 26 bytes gives "1a", and each chunk is then 4 + 26
    // + 2 = 32 bytes long.
    std::snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
    // Repeats the chunk until at least 64 KiB are ready, so one send carries many small chunks; at
    // 32 bytes each that is 2048 of them.
    while (chunk.size() < std::size_t { 64 } * 1024)
        chunk += size + reply.body + "\r\n";
    if (!send_all(fd, head))
        return;
    // No closing chunk is sent. The loop ends when the client goes away or when stop() sets the
    // flag and shuts the socket down.
    while (!m_stopping && send_all(fd, chunk)) { }
}

// An exact path wins over any prefix, and among prefixes the longest match wins: "/a/b/c" goes to
// "/a/b/" rather than "/a/". The method must match in both cases.
StubHttpServer::Reply StubHttpServer::answer(Request const& request)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_exact.find({ request.method, request.path }); it != m_exact.end()) {
            handler = it->second;
        } else {
            std::size_t best = 0;
            for (auto const& [key, h] : m_prefixes) {
                // The ">=" lets an empty prefix match while best is still 0, so it can serve as a
                // catch-all for its method.
                if (key.first == request.method && request.path.starts_with(key.second) && key.second.size() >= best) {
                    best = key.second.size();
                    handler = h;
                }
            }
        }
    }
    if (!handler)
        return Reply::text("not found", 404);
    // The handler is a copy and m_mutex is free by now, so it may call requests(), count() or
    // on(). Handlers run one at a time and can share test state without a lock of their own.
    // Delays and gates are waited for after this lock is released, so a held reply does not block
    // other requests.
    std::lock_guard lock(m_handler_mutex);
    try {
        return handler(request);
    } catch (std::exception const& e) {
        // An exception that left the connection thread would end the process, so it becomes a 500
        // whose body shows the message.
        return Reply::text(std::string("handler threw: ") + e.what(), 500);
    } catch (...) {
        return Reply::text("handler threw", 500);
    }
}

void StubHttpServer::record(Request const& request)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    // Wakes wait_for_count(), after the lock is released so that the woken thread can take it at
    // once.
    m_changed.notify_all();
}

}
