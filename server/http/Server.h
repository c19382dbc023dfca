// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "server/http/Router.h"
#include "server/http/ServerOptions.h"

#include <cstdint>
#include <memory>
#include <system_error>

namespace lumora::server {

// Why the server could not start: the kind, and the system's error ("Address already in use",
// "Permission denied") for the message. Compares and switches as its kind.
struct ServerError {
    enum class Kind { BadAddress, CannotListen };
    static constexpr Kind BadAddress = Kind::BadAddress;
    static constexpr Kind CannotListen = Kind::CannotListen;

    ServerError(Kind error_kind, std::error_code error_cause = {}) : kind(error_kind), cause(error_cause) { }
    operator Kind() const { return kind; }

    Kind kind = Kind::CannotListen;
    std::error_code cause;
};

// HTTP/1.1 with keep-alive on Boost.Asio: one coroutine per connection on its own strand, a
// fixed number of threads running them. Requests are read by a RequestReader (Beast's parser
// inside bounds of our own) and answered straight on the socket: header and body in one write,
// files with sendfile. A connection has one deadline, checked by a watchdog: the idle wait for
// the next request, the time a request under way may take, and the write timeout restarted by
// each piece of progress; a request head has a deadline of its own from its first byte. No client
// takes the server: one address holds a bounded share of the connections (a trusted proxy
// excepted), and at the cap the longest idle connection, else the slowest head, makes room. Work
// that waits for the store runs on store threads of its own (likes in their queue, through a
// bucket per client address), never on these threads; the access log has a thread of its own.
// Whatever a client sends is answered or refused within the connection; nothing it sends can end
// the process.
//
// stop() is graceful: no new connections, idle ones are closed (after answering a request that
// has already arrived), requests under way finish and their connections close after the reply;
// run() returns when the last one has.
class Server {
public:
    static Result<std::unique_ptr<Server>, ServerError> create(ServerOptions options, Router& router);
    ~Server();

    std::uint16_t port() const;
    std::size_t open_connections() const;
    void run();  // blocks until stopped; uses options.threads threads, the caller's included
    void stop(); // from any thread, also before run()

private:
    struct Impl;
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}
