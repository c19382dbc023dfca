// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace lumora::server {

// Turns the bytes a connection delivers into requests, one at a time, and knows nothing of
// sockets: the connection reads into prepare()/commit() and calls advance() (a test or a fuzzer
// can feed it bytes the same way). What it holds is bounded: the header by the header limit,
// the body with its chunk framing, extensions and trailers by the body limit. Whatever the
// parser throws is caught here and becomes a refusal.
class RequestReader {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    enum class Progress {
        NeedMore, // give it more bytes
        Header,   // the header is complete and acceptable; the body is still to come
        Complete, // request() is whole
        Refused,  // refusal() says the status, failure() why; the connection must close
    };

    RequestReader(std::size_t header_limit, std::size_t body_limit);

    // Room for the next bytes from the connection; empty when the bound is reached.
    boost::asio::mutable_buffer prepare();
    void commit(std::size_t bytes) { m_buffer.commit(bytes); }

    // Parses what has arrived. Reports Header once per request, before its body.
    Progress advance();

    Request& request() { return m_parser->get(); }
    bool header_done() const { return m_parser->is_header_done(); }
    unsigned refusal() const { return m_refusal; }
    std::string const& failure() const { return m_failure; }
    bool threw() const { return m_threw; } // the parser threw: failure() holds its what()

    // Bytes already received that no finished request has used (the next request, pipelined).
    std::size_t buffered() const { return m_buffer.size(); }
    // True when a request has begun to arrive (bytes of it parsed or waiting).
    bool request_begun() const { return m_buffer.size() > 0 || m_header_reported; }

    // Forgets the finished request and begins the next one, keeping the bytes already here.
    void next();

private:
    Progress refuse(unsigned status, std::string why);
    std::optional<unsigned> check_header();

    std::size_t m_header_limit = 0;
    std::size_t m_body_limit = 0;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::size_t m_body_bytes = 0; // body bytes the parser has taken, framing included
    bool m_header_reported = false;
    unsigned m_refusal = 0;
    std::string m_failure;
    bool m_threw = false;
};

}
