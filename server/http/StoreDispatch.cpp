// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServerImpl.h"

#include "protocol/Scripts.h"
#include "server/http/Metrics.h"
#include "server/http/RequestTarget.h"

#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdio>
#include <exception>

namespace lumora::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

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
        if (options.metrics != nullptr) {
            options.metrics->like("limited");
        }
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
        router.submit_like(std::move(*like), [pending, metrics = options.metrics](GroupedLikes::Outcome outcome) {
            if (metrics != nullptr) {
                metrics->like(!outcome ? "failed" : *outcome ? "stored" : "unknown");
            }
            asio::post(pending->signal.get_executor(), [pending, reply = QueryScripts::like_reply(outcome)]() mutable {
                pending->reply = std::move(reply);
                pending->done = true;
                pending->signal.cancel();
            });
        });
    } else if (router.answer_later(request, [pending](Reply reply) {
                   asio::post(pending->signal.get_executor(), [pending, reply = std::move(reply)]() mutable {
                       pending->reply = std::move(reply);
                       pending->done = true;
                       pending->signal.cancel();
                   });
               })) {
        // A picture at a size or an original: answered by the route's own threads.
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

}
