// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "support/ReservedPort.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::testing {

// A small HTTP/1.1 server on 127.0.0.1 for tests: scripted replies, every request recorded.
//
//     StubHttpServer server;                                  // listens on 127.0.0.1, a free port
//     server.reply("GET", "/probe", 204, "");
//     server.reply("POST", "/Sorgular/BegenArt.php", 200, "5;");
//     server.reply("GET", "/slow.txt", StubHttpServer::Reply::text("late").after(std::chrono::milliseconds(300)));
//     server.reply("GET", "/hang", StubHttpServer::Reply::never());
//     auto gate = server.gate();                               // a reply held until the test says so
//     server.reply("GET", "/held.json", StubHttpServer::Reply::text("[]").held_by(gate));
//     ... ASSERT_TRUE(gate->wait_until_holding(1)); ... gate->open(); ...
//     server.reply("GET", "/endless", StubHttpServer::Reply::endless_chunks("1,"));
//     server.on("POST", "/Sorgular/X.php", [](StubHttpServer::Request const& r) {
//         return StubHttpServer::Reply::text(r.form_value("ID") + ";");
//     });
//     ... client.get_text(server.url("probe")) ...
//     EXPECT_EQ(server.count("/probe"), 1u);
//     EXPECT_EQ(server.requests().back().form()[0].first, "ID");
//
// Replies are chosen by method and exact path (the target without its query), then by the longest
// prefix registered with on_prefix(); anything else gets 404 "not found". A later registration for
// the same method and path replaces the earlier one. Every request is recorded, whether it had a
// reply or not, in arrival order.
//
// The server runs on its own threads (one per connection, so a reply that waits never holds up
// another) and stops in its destructor, closing every connection. Every member function is safe to
// call from any thread. Handlers are called one at a time on a connection thread: they need no lock
// of their own for state they share with each other, but must not block (use Reply::held_by() for
// a reply that waits for the test, Reply::after() for a slow one) and must not call back into the
// server. Requests are read by Boost.Beast's parser.
//
// Keep-alive is honoured, so a client may send many requests over one connection. "Expect:
// 100-continue" is answered, request bodies with Content-Length or chunked encoding are read.
class StubHttpServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string target; // as sent: path and query
        std::string path;   // the target without its query
        std::string query;  // after "?", empty when none
        Fields headers;     // names as sent, in order
        std::string body;

        // The first header of that name (case-insensitive), or "" when absent.
        std::string header(std::string_view name) const;
        // The body decoded as application/x-www-form-urlencoded, pairs in the order sent.
        Fields form() const;
        // The first form field of that name, or "" when absent.
        std::string form_value(std::string_view name) const;
    };

    // Holds replies back until the test opens it; once open, it lets every held and later reply
    // through. A test orders events by what it releases, never by how long it waits.
    class Gate {
    public:
        Gate();
        ~Gate();
        Gate(Gate const&) = delete;
        Gate& operator=(Gate const&) = delete;

        void open();
        bool is_open() const;
        // How many replies wait at the gate now.
        std::size_t holding() const;
        // Waits (real time) until n replies wait at the gate; false when the time ran out first.
        bool wait_until_holding(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    private:
        friend class StubHttpServer;
        void hold(int change);

        int m_fd = -1; // an eventfd, readable once the gate is open
        mutable std::mutex m_mutex;
        mutable std::condition_variable m_changed;
        std::size_t m_holding = 0;
        bool m_open = false;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string content_type = "text/plain; charset=utf-8";
        Fields headers;                        // extra response headers
        std::chrono::milliseconds delay { 0 }; // real time before the reply is sent
        bool never_answer = false;             // read the request, then keep the connection open silently
        // Announce this Content-Length instead of the body's, send the body, then close the
        // connection: a transfer cut off partway.
        std::optional<std::size_t> announced_length;
        std::shared_ptr<Gate> gate; // held until this gate opens (after any delay)
        // Send the body as a chunk again and again, for ever: a reply that never ends. It stops
        // when the client goes away or the server stops.
        bool endless = false;

        static Reply text(std::string body, int status = 200);
        static Reply bytes(std::string body, std::string content_type, int status = 200);
        static Reply never();
        static Reply endless_chunks(std::string chunk, std::string content_type = "application/json");
        Reply after(std::chrono::milliseconds wait) const;
        Reply held_by(std::shared_ptr<Gate> until_open) const;
    };

    using Handler = std::function<Reply(Request const&)>;

    StubHttpServer();
    ~StubHttpServer();
    StubHttpServer(StubHttpServer const&) = delete;
    StubHttpServer& operator=(StubHttpServer const&) = delete;

    // A new closed gate for Reply::held_by().
    static std::shared_ptr<Gate> gate() { return std::make_shared<Gate>(); }

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a "/" at the end.
    std::string base_url() const;
    // base_url() and the path, with exactly one "/" between them.
    std::string url(std::string_view path) const;

    void reply(std::string method, std::string path, int status, std::string body,
               std::string content_type = "text/plain; charset=utf-8");
    void reply(std::string method, std::string path, Reply reply);
    void on(std::string method, std::string path, Handler handler);
    // Every path that starts with the prefix (when no exact path matches).
    void on_prefix(std::string method, std::string prefix, Handler handler);

    std::vector<Request> requests() const;
    // Requests for that path (any method, any query).
    std::size_t count(std::string_view path) const;
    std::size_t count(std::string_view method, std::string_view path) const;
    // Requests whose client closed the connection before their reply was sent (a delayed or
    // never-answered reply): what an aborted request looks like from here.
    std::size_t abandoned() const;
    void clear_requests();

    // Waits (real time) until count(path) reaches n; false when the time ran out first.
    bool wait_for_count(std::string_view path, std::size_t n,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits (real time) until abandoned() reaches n; false when the time ran out first.
    bool wait_for_abandoned(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Closes the listener and every connection, and holds the port while the server lives, so a
    // connection to it is refused; the destructor calls it.
    void stop();

private:
    struct Connection;

    void accept_loop();
    void serve(Connection& connection);
    Reply answer(Request const& request);
    void send_endlessly(int fd, Reply const& reply);
    void record(Request const& request);
    void reap_finished();

    int m_listen_fd = -1;
    int m_wake_fd = -1; // an eventfd that wakes every waiting thread when the server stops
    int m_port = 0;
    ReservedPort m_left_port; // the port, held once the server stopped
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;

    mutable std::mutex m_mutex; // guards what follows
    mutable std::condition_variable m_changed;
    std::map<std::pair<std::string, std::string>, Handler> m_exact;
    std::map<std::pair<std::string, std::string>, Handler> m_prefixes;
    std::vector<Request> m_requests;
    std::size_t m_abandoned = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;

    std::mutex m_handler_mutex; // handlers run one at a time
};

}
