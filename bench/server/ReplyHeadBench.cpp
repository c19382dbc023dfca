// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a reply's status line and headers cost now that they are made as Beast's response header:
// a catalog reply's (type, tag, date, length) and a 304's, per reply; beside them the same head
// written by hand into one string, as the server did before, for the difference.

#include "server/http/HttpDate.h"
#include "server/http/ReplyHead.h"

#include <boost/beast/http/status.hpp>
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

using lumora::server::Reply;

std::string hand_written_head(Reply const& reply, std::uint64_t length)
{
    std::string head;
    head.reserve(256);
    head += "HTTP/1.1 ";
    head += std::to_string(reply.status);
    head += ' ';
    head
        += std::string_view(boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(reply.status)));
    head += "\r\nServer: lumora-server\r\nDate: ";
    head += lumora::server::http_date(std::time(nullptr));
    auto add = [&head](std::string_view name, std::string_view value) {
        head += "\r\n";
        head += name;
        head += ": ";
        head += value;
    };
    add("Content-Type", reply.content_type);
    add("ETag", reply.etag);
    add("Last-Modified", lumora::server::http_date(reply.last_modified));
    add("Content-Length", std::to_string(length));
    head += "\r\n\r\n";
    return head;
}

void BM_HandWrittenHeadOfACatalog(benchmark::State& state)
{
    Reply reply = Reply::text(std::string(4096, 'x'));
    reply.content_type = "application/json";
    reply.etag = "\"c-1234567890\"";
    reply.last_modified = std::time(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(hand_written_head(reply, reply.body_size()));
}
BENCHMARK(BM_HandWrittenHeadOfACatalog);

void BM_ReplyHeadOfACatalog(benchmark::State& state)
{
    Reply reply = Reply::text(std::string(4096, 'x'));
    reply.content_type = "application/json";
    reply.etag = "\"c-1234567890\"";
    reply.last_modified = std::time(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::server::reply_head(reply, 11, true, reply.body_size(), true));
}
BENCHMARK(BM_ReplyHeadOfACatalog);

void BM_ReplyHeadOfANotModified(benchmark::State& state)
{
    Reply reply = Reply::status_only(304);
    reply.etag = "\"c-1234567890\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::server::reply_head(reply, 11, true, 0, false));
}
BENCHMARK(BM_ReplyHeadOfANotModified);

}
