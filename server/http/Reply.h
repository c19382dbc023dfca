// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/StaticFiles.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <variant>

namespace lumora::server {

// A request as the routes see it: the parts they read, independent of the HTTP library.
struct IncomingRequest {
    std::string_view method;
    std::string_view target; // exactly as received
    std::optional<std::string_view> if_none_match;
    std::optional<std::string_view> authorization;
    std::string_view body;
    std::optional<std::string_view> accept_encoding;
};

// True when an Accept-Encoding header takes gzip (named, or "*", with a weight above 0).
bool accepts_gzip(std::optional<std::string_view> accept_encoding);

// A file that other replies may be sending at the same time: its size as it was opened.
struct SharedFile {
    std::shared_ptr<UniqueFd const> fd;
    std::uint64_t size = 0;
};

// What a route answers. The body is a text of its own, a shared catalog, or an open file.
struct Reply {
    unsigned status = 200;
    std::string content_type;
    std::string etag;
    std::time_t last_modified = 0; // 0: no Last-Modified header
    std::string allow;             // the Allow header of a 405
    int retry_after = 0;           // seconds of a Retry-After header, 0: none
    std::string cache_control;     // empty: no Cache-Control header
    std::string content_encoding;  // "gzip" for a compressed body
    std::string vary;
    // Further headers, in this order (a name as written, its value).
    std::vector<std::pair<std::string_view, std::string>> headers;
    std::variant<std::string, std::shared_ptr<std::string const>, OpenFile, SharedFile> body;

    std::uint64_t body_size() const;

    static Reply text(std::string body);
    static Reply status_only(unsigned status);
};

// The error answers, named so that a route reads as what it refuses.
Reply bad_request();
Reply forbidden();
Reply not_found();
Reply method_not_allowed(std::string_view allow);
Reply server_error();
Reply service_unavailable();
Reply too_many_requests(int retry_after);

}
