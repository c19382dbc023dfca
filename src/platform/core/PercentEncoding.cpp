// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/PercentEncoding.h"

namespace lumora {

// Escapes bytes outside the unreserved set and reverses such escapes. Both directions work on
// bytes, so UTF-8 passes through unchanged: "é" is C3 A9 and becomes "%C3%A9".
std::string percent_encode_path_segment(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // A plain char may be negative above 0x7F, and the shift below would then index outside
        // the digit table.
        auto byte = static_cast<unsigned char>(ch);
        bool const unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// A space becomes "%20" and a plus "%2B", so the result decodes the same whether or not
// plus_is_space is set.
std::string form_encode(std::string_view text) { return percent_encode_path_segment(text); }

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

Result<std::string, PercentError> percent_decode(std::string_view text, bool plus_is_space)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text, so a trailing "%4" is a BadEscape.
            int const high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
            int const low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return PercentError::BadEscape;
            out += static_cast<char>(high * 16 + low);
            // With the loop's own step this passes the whole escape, so the plus from "%2B" (2 *
            // 16 + 11 = 43) is not turned into a space.
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}
