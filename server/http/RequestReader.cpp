// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/RequestReader.h"
#include "platform/core/Trim.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

#include <exception>

namespace lumora::server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The most one read asks for, and also the room the buffer has beyond both limits.
constexpr std::size_t k_read_size = std::size_t { 16 } * 1024;

unsigned status_for(beast::error_code const& ec)
{
    if (ec == http::error::header_limit) {
        return 431;
    }
    if (ec == http::error::body_limit) {
        return 413;
    }
    return 400;
}

// Transfer-Encoding over all its fields: fine only when "chunked" is the last coding and the only
// one (we decode no other). 400 when chunked is not last or appears twice, since then the length of
// the body is unknown; 501 for a coding we do not know in front of a final chunked.
std::optional<unsigned> check_transfer_encoding(RequestReader::Request const& request)
{
    // Gathers the codings of repeated fields into one list in order of arrival, so two fields
    // "gzip" and "chunked" are judged like "gzip, chunked".
    std::vector<std::string_view> codings;
    auto const [first, last] = request.equal_range(http::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
        std::string_view list = it->value();
        while (!list.empty()) {
            auto const comma = list.find(',');
            auto const item = trim(list.substr(0, comma), is_ascii_blank);
            if (!item.empty()) {
                codings.push_back(item);
            }
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
    // Also catches a field that holds only commas or blanks, which leaves the list empty; back()
    // must not be called then.
    if (codings.empty() || !beast::iequals(codings.back(), "chunked")) {
        return 400u;
    }
    for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
        if (beast::iequals(codings[i], "chunked")) {
            return 400u;
        }
    }
    // By now chunked is last and appears once: alone it passes, while "gzip, chunked" has two
    // codings and gives 501.
    return codings.size() == 1 ? std::nullopt : std::optional<unsigned>(501u);
}

}

RequestReader::RequestReader(std::size_t header_limit, std::size_t body_limit)
    : m_header_limit(header_limit)
    , m_body_limit(body_limit)
    , m_buffer(header_limit + body_limit + k_read_size)
{
    next();
}

// Starts a new request but leaves m_buffer alone, since it may already hold the first bytes of the
// following one. The old parser is destroyed, so references to its request end here.
void RequestReader::next()
{
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(m_header_limit));
    m_parser->body_limit(m_body_limit);
    m_body_bytes = 0;
    m_header_reported = false;
    m_refusal = 0;
    m_failure.clear();
    m_threw = false;
}

boost::asio::mutable_buffer RequestReader::prepare()
{
    // An empty result means the buffer is full. Asking it for more than its maximum would throw,
    // hence the smaller of the two sizes.
    auto const room = m_buffer.max_size() - m_buffer.size();
    if (room == 0) {
        return {};
    }
    return m_buffer.prepare(std::min(room, k_read_size));
}

// The refusal sticks: advance() returns Refused without parsing until next() clears it.
RequestReader::Progress RequestReader::refuse(unsigned status, std::string why)
{
    m_refusal = status;
    m_failure = std::move(why);
    return Progress::Refused;
}

std::optional<unsigned> RequestReader::check_header()
{
    auto const& request = m_parser->get();
    // HTTP/1.1 requires exactly one Host field, so none and two are both refused; 1.0 may leave it
    // out.
    if (request.version() >= 11 && request.count(http::field::host) != 1) {
        return 400u;
    }
    if (request.count(http::field::transfer_encoding) > 0) {
        // With both fields there would be two claims about where the body ends, and HTTP/1.0 has
        // no chunked coding.
        if (request.version() < 11 || request.count(http::field::content_length) > 0) {
            return 400u;
        }
        return check_transfer_encoding(request);
    }
    return std::nullopt;
}

// Feeds buffered bytes to the parser until there is something to report. Header comes at most once
// per request, and only if a body is still outstanding; a request without one goes straight to
// Complete.
RequestReader::Progress RequestReader::advance()
{
    if (m_refusal != 0) {
        return Progress::Refused;
    }
    try {
        for (;;) {
            if (m_parser->is_done()) {
                return Progress::Complete;
            }
            // Taken before put(), which may finish the header; the difference shows the one pass
            // in which the header must be checked.
            bool const header_before = m_parser->is_header_done();
            beast::error_code ec;
            std::size_t used = 0;
            // A chunked body counts with its framing: the parser is never shown more than the
            // limit leaves, so a chunk extension or a trailer cannot grow past it.
            std::size_t offered = m_buffer.size();
            bool const bounded = header_before && m_parser->chunked();
            if (bounded) {
                // With a limit of 100 and 70 bytes counted, at most 30 are offered. The inner min
                // keeps the subtraction from wrapping below zero.
                offered = std::min(offered, m_body_limit - std::min(m_body_limit, m_body_bytes));
            }
            if (offered > 0) {
                used = m_parser->put(boost::asio::buffer(m_buffer.data().data(), offered), ec);
                // Only what the parser took is dropped; the rest stays for the next pass or the
                // next request.
                m_buffer.consume(used);
            } else {
                ec = http::error::need_more;
            }
            // The parser wants more although the limit is reached: 70 counted, 10 just used and 20
            // still buffered make 100. The body cannot end within the limit, so waiting would be
            // pointless.
            if (bounded && ec == http::error::need_more && m_body_bytes + used + m_buffer.size() >= m_body_limit) {
                return refuse(413, "a chunked request body beyond the limit");
            }
            if (header_before) {
                m_body_bytes += used;
            }
            if (ec && ec != http::error::need_more) {
                return refuse(status_for(ec), ec.message());
            }
            if (!header_before && m_parser->is_header_done()) {
                if (auto status = check_header()) {
                    return refuse(*status, "a request whose framing is not allowed");
                }
                // Until now the parser stopped after the header, so check_header() ran before any
                // body was parsed and the header's bytes stayed out of m_body_bytes. From here
                // put() takes as much of the body as it can.
                m_parser->eager(true);
            }
            if (m_parser->is_header_done()) {
                if (!m_header_reported && !m_parser->is_done()) {
                    m_header_reported = true;
                    return Progress::Header;
                }
            }
            if (ec == http::error::need_more) {
                if (m_parser->is_done()) {
                    return Progress::Complete;
                }
                // No room is left to read into, so NeedMore could never be satisfied.
                if (m_buffer.size() >= m_buffer.max_size()) {
                    return refuse(m_parser->is_header_done() ? 413 : 431, "a request beyond the buffer's bound");
                }
                return Progress::NeedMore;
            }
        }
    } catch (std::exception const& e) {
        // Remembers that the refusal came from an exception and not from a parser error code;
        // next() clears it.
        m_threw = true;
        return refuse(m_parser->is_header_done() ? 400 : 431, e.what());
    }
}

}
