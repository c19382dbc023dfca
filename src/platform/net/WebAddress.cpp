// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace lumora::net {

namespace {

// Checks a web address by cutting it into scheme, authority, host and port, and returns the first
// problem found as text. The checks run from left to right over views of the input, so nothing is
// changed or normalised. Lowering the scheme is a separate step that does no checking of its own.
bool has_control_or_space(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes of non-ASCII characters could be negative where char is signed
        // and would count as control characters.
        auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    });
}

}

std::string web_address_problem(std::string_view url)
{
    // Only the address is lowered, so the prefix must be given in lower case.
    auto const lower_starts = [&](std::string_view prefix) {
        return url.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), url.begin(), [](char p, char u) {
                   return p == std::tolower(static_cast<unsigned char>(u));
               });
    };
    std::string_view rest;
    if (lower_starts("http://"))
        rest = url.substr(7);
    else if (lower_starts("https://"))
        rest = url.substr(8);
    else
        return "not an http or https address";
    if (has_control_or_space(url))
        return "an address has no spaces or control characters";
    // The authority ends at the first "/", "?" or "#", or at the end of the text, so an "@" in the
    // path is not taken for a user name.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return "an address with a user name is not supported";
    std::string_view host = authority;
    std::string_view port;
    if (host.starts_with('[')) {
        auto close = host.find(']');
        if (close == std::string_view::npos)
            return "the host is not closed by \"]\"";
        // A bracketed host may contain colons, so it is split at "]": "[x]:80" gives host "[x]"
        // and port ":80".
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && !port.starts_with(':'))
            return "unexpected text after the host";
    } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        // The port keeps its colon for now, so that "host:" is told apart from "host" and refused
        // below, while "host" passes.
        port = host.substr(colon);
        host = host.substr(0, colon);
    }
    if (host.empty() || host == "[]")
        return "no host";
    if (!port.empty()) {
        port.remove_prefix(1);
        // The limit of five digits keeps atoi within int; 0 and 65536 are then refused by value.
        if (port.empty() || port.size() > 5
            || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })
            || std::atoi(std::string(port).c_str()) == 0 || std::atoi(std::string(port).c_str()) > 65535)
            return "the port is not a number from 1 to 65535";
    }
    return {};
}

std::string with_lower_case_scheme(std::string_view url)
{
    std::string text(url);
    std::size_t const colon = text.find(':');
    if (colon == std::string::npos)
        return text;
    // Only the part before the first colon is lowered, since the path after it may depend on case.
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

}
