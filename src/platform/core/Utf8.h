// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace lumora {

// Calls `visit(code_point)` for each character of well-formed UTF-8 text and returns true, or
// returns false at the first ill-formed sequence (a lone lead or continuation byte, an overlong
// form, a surrogate, a value beyond U+10FFFF). `visit` returns false to stop early (the result
// is then false too).
template<typename Visit>
bool for_each_code_point(std::string_view text, Visit&& visit);

// Whether the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The code point at `at` and the length of its sequence, or length 0 when it is ill-formed.
struct DecodedChar {
    char32_t code_point = 0;
    std::size_t length = 0;
};
DecodedChar decode_utf8_at(std::string_view text, std::size_t at);

template<typename Visit>
bool for_each_code_point(std::string_view text, Visit&& visit)
{
    for (std::size_t at = 0; at < text.size();) {
        DecodedChar const c = decode_utf8_at(text, at);
        if (c.length == 0 || !visit(c.code_point))
            return false;
        at += c.length;
    }
    return true;
}

}
