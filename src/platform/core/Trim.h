// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace lumora {

// Whether `c` is ASCII white space: space, tab, line feed, carriage return, form feed, vertical tab.
constexpr bool is_ascii_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether `c` is a space or a tab: the white space inside a line (HTTP's optional white space).
constexpr bool is_ascii_blank(char c) { return c == ' ' || c == '\t'; }

// The text without white space at either end: ASCII white space, or what `is_space` says is.
constexpr std::string_view trim(std::string_view text, bool (*is_space)(char) = is_ascii_space)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

}
