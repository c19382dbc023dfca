// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ReplyHead.h"

#include "server/http/HttpDate.h"

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/http/fields.hpp>

#include <ctime>
#include <string>

namespace lumora::server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The Date header's text, made again once a second per thread.
std::string const& date_now()
{
    // Each thread keeps its own copy, so no lock is needed. The returned reference is good until
    // the same thread calls again, which may rewrite the text.
    thread_local std::time_t shown = 0;
    thread_local std::string text;
    std::time_t const now = std::time(nullptr);
    // Compares for inequality, not for later, so a clock that is set back refreshes the text as
    // well.
    if (now != shown) {
        shown = now;
        text = http_date(now);
    }
    return text;
}

std::string serialized(http::response_header<> const& header)
{
    // The buffers below point into this writer and the header, so both must live until the copying
    // is done.
    http::fields::writer writer { header, header.version(), header.result_int() };
    auto const buffers = writer.get();
    std::string text;
    // Adds up the pieces first, so the appends need no further allocation.
    text.reserve(beast::buffer_bytes(buffers));
    for (auto piece : beast::buffers_range_ref(buffers)) {
        text.append(static_cast<char const*>(piece.data()), piece.size());
    }
    return text;
}

}

// Optional fields are written only when the reply sets them. set() replaces a field of the same
// name, so the order of the steps decides which value wins.
http::response_header<> reply_header(Reply const& reply, unsigned version, bool keep_alive, std::uint64_t length,
                                     bool with_length)
{
    http::response_header<> header;
    // Versions are written as major times ten plus minor; anything but 1.0 is answered as 1.1.
    header.version(version == 10 ? 10 : 11);
    header.result(reply.status);
    header.set(http::field::server, "lumora-server");
    header.set(http::field::date, date_now());
    if (!reply.content_type.empty()) {
        header.set(http::field::content_type, reply.content_type);
    }
    if (!reply.etag.empty()) {
        header.set(http::field::etag, reply.etag);
    }
    if (reply.last_modified > 0) {
        header.set(http::field::last_modified, http_date(reply.last_modified));
    }
    if (!reply.allow.empty()) {
        header.set(http::field::allow, reply.allow);
    }
    if (!reply.cache_control.empty()) {
        header.set(http::field::cache_control, reply.cache_control);
    }
    if (!reply.content_encoding.empty()) {
        header.set(http::field::content_encoding, reply.content_encoding);
    }
    if (!reply.vary.empty()) {
        header.set(http::field::vary, reply.vary);
    }
    if (reply.retry_after > 0) {
        header.set(http::field::retry_after, std::to_string(reply.retry_after));
    }
    // Coming after the fields above, an entry here replaces one of the same name, and of two
    // entries with one name the last stays. Content-Length and Connection are set later and win
    // over both.
    for (auto const& [name, value] : reply.headers) {
        header.set(name, value);
    }
    // send() turns this off for 204 and 304. A HEAD reply keeps it and states the size of the body
    // that is not sent.
    if (with_length) {
        header.set(http::field::content_length, std::to_string(length));
    }
    // HTTP/1.1 connections stay open unless told otherwise, so only closing needs a word; in 1.0
    // it is the reverse, and staying open must be said.
    if (!keep_alive) {
        header.set(http::field::connection, "close");
    } else if (version == 10) {
        header.set(http::field::connection, "keep-alive");
    }
    return header;
}

std::string reply_head(Reply const& reply, unsigned version, bool keep_alive, std::uint64_t length, bool with_length)
{
    return serialized(reply_header(reply, version, keep_alive, length, with_length));
}

std::string continue_head(unsigned version)
{
    // Has no fields at all, so the result is the status line and the empty line; the real reply
    // follows later with its own head.
    http::response_header<> header;
    header.version(version == 10 ? 10 : 11);
    header.result(http::status::continue_);
    return serialized(header);
}

}
