#include "server/http/Server.h"

#include "server/http/HttpDate.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// What stop() needs to reach a connection. Touched only on the connection's strand.
struct Connection {
    asio::any_io_executor executor;
    beast::tcp_stream* stream = nullptr;
    bool idle = false;
};

template<typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) { }
    ~ScopeExit() { m_f(); }
    ScopeExit(ScopeExit const&) = delete;
    ScopeExit& operator=(ScopeExit const&) = delete;

private:
    F m_f;
};

// A request that never became a complete message: the parser's error, when the client sent
// something HTTP does not allow (as opposed to closing or going quiet).
bool is_protocol_error(beast::error_code const& ec)
{
    return ec.category() == http::make_error_code(http::error::bad_target).category()
        && ec != http::error::end_of_stream && ec != http::error::partial_message;
}

unsigned status_for_protocol_error(beast::error_code const& ec)
{
    if (ec == http::error::header_limit) {
        return 431;
    }
    if (ec == http::error::body_limit) {
        return 413;
    }
    return 400;
}

std::string_view reason_text(unsigned status)
{
    switch (status) {
    case 413: return "Payload Too Large\n";
    case 431: return "Request Header Fields Too Large\n";
    default: return "Bad Request\n";
    }
}

void write_to_stdout(std::string_view line)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::optional<std::string_view> field(http::request<http::string_body> const& request, http::field name)
{
    auto found = request.find(name);
    if (found == request.end()) {
        return std::nullopt;
    }
    return found->value();
}

}

struct Server::Impl {
    ServerOptions options;
    Router& router;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> control { asio::make_strand(io) };
    tcp::acceptor acceptor { control };
    asio::signal_set signals { control };
    std::atomic<bool> stopping { false };
    std::atomic<std::size_t> active { 0 };
    std::mutex connections_mutex;
    std::set<std::shared_ptr<Connection>> connections;

    Impl(ServerOptions o, Router& r) : options(std::move(o)), router(r)
    {
        if (!options.access_log) {
            options.access_log = write_to_stdout;
        }
    }

    asio::awaitable<void> accept_loop();
    asio::awaitable<void> session(tcp::socket socket);
    asio::awaitable<std::uint64_t> send(beast::tcp_stream& stream, Reply& reply, unsigned version, bool head,
                                        bool keep_alive, beast::error_code& ec);
    asio::awaitable<void> refuse(beast::tcp_stream& stream, unsigned status, unsigned version);
    asio::awaitable<void> close_gently(beast::tcp_stream& stream);
    void log(std::string_view method, std::string_view target, unsigned status, std::uint64_t bytes,
             std::chrono::steady_clock::time_point started);
    void begin_stop();
};

namespace {

template<typename Body>
void set_headers(http::response<Body>& response, Reply const& reply, bool keep_alive)
{
    response.set(http::field::server, "lumora-server");
    response.set(http::field::date, http_date(std::time(nullptr)));
    if (!reply.content_type.empty()) {
        response.set(http::field::content_type, reply.content_type);
    }
    if (!reply.etag.empty()) {
        response.set(http::field::etag, reply.etag);
    }
    if (reply.last_modified > 0) {
        response.set(http::field::last_modified, http_date(reply.last_modified));
    }
    if (!reply.allow.empty()) {
        response.set(http::field::allow, reply.allow);
    }
    response.keep_alive(keep_alive);
}

}

asio::awaitable<std::uint64_t> Server::Impl::send(beast::tcp_stream& stream, Reply& reply, unsigned version,
                                                  bool head, bool keep_alive, beast::error_code& ec)
{
    auto const status = static_cast<http::status>(reply.status);
    auto const size = reply.body_size();
    stream.expires_after(options.write_timeout);
    bool const no_body = reply.status == 204 || reply.status == 304;
    if (head || no_body) {
        http::response<http::empty_body> response { status, version };
        set_headers(response, reply, keep_alive);
        if (!no_body) {
            response.content_length(size);
        }
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        co_return 0;
    }
    if (auto* text = std::get_if<std::string>(&reply.body)) {
        http::response<http::string_body> response { status, version };
        set_headers(response, reply, keep_alive);
        response.body() = std::move(*text);
        response.prepare_payload();
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        co_return size;
    }
    if (auto* shared = std::get_if<std::shared_ptr<std::string const>>(&reply.body)) {
        // The shared text outlives the write: `reply` holds it until this coroutine returns.
        http::response<http::span_body<char const>> response { status, version };
        set_headers(response, reply, keep_alive);
        response.body() = { (*shared)->data(), (*shared)->size() };
        response.prepare_payload();
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        co_return size;
    }
    auto& open = std::get<OpenFile>(reply.body);
    http::response<http::file_body> response { status, version };
    set_headers(response, reply, keep_alive);
    beast::file file;
    file.native_handle(open.fd.release());
    response.body().reset(std::move(file), ec);
    if (ec) {
        co_return 0;
    }
    response.content_length(size);
    co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
    co_return size;
}

asio::awaitable<void> Server::Impl::close_gently(beast::tcp_stream& stream)
{
    // Shut our side, then read and drop what the client is still sending for a moment: closing
    // with unread bytes would reset the connection and the client could lose the answer.
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream.expires_after(std::min(options.idle_timeout, std::chrono::milliseconds(2000)));
    std::vector<char> scrap(16 * 1024);
    std::size_t drained = 0;
    while (!ec && drained < 1024 * 1024) {
        drained += co_await stream.async_read_some(asio::buffer(scrap), asio::redirect_error(asio::use_awaitable, ec));
    }
    stream.socket().close(ec);
}

asio::awaitable<void> Server::Impl::refuse(beast::tcp_stream& stream, unsigned status, unsigned version)
{
    Reply reply = Reply::text(std::string(reason_text(status)));
    reply.status = status;
    beast::error_code ec;
    co_await send(stream, reply, version, false, false, ec);
}

void Server::Impl::log(std::string_view method, std::string_view target, unsigned status, std::uint64_t bytes,
                       std::chrono::steady_clock::time_point started)
{
    auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::string line;
    line.reserve(method.size() + target.size() + 32);
    line += method.empty() ? std::string_view("-") : method;
    line += ' ';
    line += target.empty() ? std::string_view("-") : target;
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    line += ' ';
    line += std::to_string(elapsed.count());
    options.access_log(line);
}

asio::awaitable<void> Server::Impl::session(tcp::socket socket)
{
    beast::tcp_stream stream(std::move(socket));
    auto connection = std::make_shared<Connection>();
    connection->executor = stream.get_executor();
    connection->stream = &stream;
    {
        std::lock_guard lock(connections_mutex);
        connections.insert(connection);
    }
    ScopeExit done([&] {
        connection->stream = nullptr;
        {
            std::lock_guard lock(connections_mutex);
            connections.erase(connection);
        }
        active.fetch_sub(1);
    });

    beast::flat_buffer buffer;
    while (!stopping.load()) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(options.header_limit));
        parser.body_limit(options.body_limit);
        beast::error_code ec;

        connection->idle = true;
        stream.expires_after(options.idle_timeout);
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        connection->idle = false;
        auto const started = std::chrono::steady_clock::now();
        auto const& request = parser.get();

        if (!ec && !parser.is_done()) {
            if (beast::iequals(request[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go_on { http::status::continue_, request.version() };
                stream.expires_after(options.write_timeout);
                co_await http::async_write(stream, go_on, asio::redirect_error(asio::use_awaitable, ec));
            }
            if (!ec) {
                stream.expires_after(options.idle_timeout);
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            }
        }
        if (ec) {
            if (is_protocol_error(ec)) {
                unsigned const status = status_for_protocol_error(ec);
                co_await refuse(stream, status, request.version() ? request.version() : 11);
                log(request.method_string(), request.target(), status, reason_text(status).size(), started);
                co_await close_gently(stream);
            }
            co_return;
        }

        bool const head = request.method() == http::verb::head;
        IncomingRequest incoming { request.method_string(), request.target(),
                                   field(request, http::field::if_none_match),
                                   field(request, http::field::authorization), request.body() };
        Reply reply;
        try {
            reply = router.handle(incoming);
        } catch (std::exception const& e) {
            std::fprintf(stderr, "lumora-server: %s %s failed: %s\n", std::string(request.method_string()).c_str(),
                         std::string(request.target()).c_str(), e.what());
            reply = server_error();
        }
        bool const keep_alive = request.keep_alive() && !stopping.load();
        auto const sent = co_await send(stream, reply, request.version(), head, keep_alive, ec);
        log(request.method_string(), request.target(), reply.status, ec ? 0 : sent, started);
        if (ec) {
            co_return;
        }
        if (!keep_alive) {
            break;
        }
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> Server::Impl::accept_loop()
{
    for (;;) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(io),
                                                            asio::redirect_error(asio::use_awaitable, ec));
        if (stopping.load() || ec == asio::error::operation_aborted || !acceptor.is_open()) {
            co_return;
        }
        if (ec) {
            // Out of descriptors or the like: wait a little instead of spinning on the error.
            asio::steady_timer pause(control, std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        if (active.load() >= options.max_connections) {
            socket.close(ec);
            continue;
        }
        active.fetch_add(1);
        auto executor = socket.get_executor();
        asio::co_spawn(executor, session(std::move(socket)), [](std::exception_ptr failure) {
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

void Server::Impl::begin_stop()
{
    if (stopping.exchange(true)) {
        return;
    }
    beast::error_code ec;
    acceptor.close(ec);
    signals.cancel(ec);
    std::lock_guard lock(connections_mutex);
    for (auto const& connection : connections) {
        asio::post(connection->executor, [connection] {
            if (connection->stream && connection->idle) {
                connection->stream->cancel();
            }
        });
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
    if (impl.options.stop_on_signals) {
        impl.signals.async_wait([&impl](beast::error_code const& ec, int) {
            if (!ec) {
                impl.begin_stop();
            }
        });
    }
    asio::co_spawn(impl.control, impl.accept_loop(), asio::detached);
    std::vector<std::thread> workers;
    for (int i = 1; i < impl.options.threads; ++i) {
        workers.emplace_back([&impl] { impl.io.run(); });
    }
    impl.io.run();
    for (auto& worker : workers) {
        worker.join();
    }
}

void Server::stop()
{
    auto& impl = *m_impl;
    asio::post(impl.control, [&impl] { impl.begin_stop(); });
}

}
