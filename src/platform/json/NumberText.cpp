// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/NumberText.h"

namespace lumora::json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits from `at`; returns how many there were.
std::size_t skip_digits(std::string_view text, std::size_t& at)
{
    std::size_t const start = at;
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at - start;
}

// Reads the sign and integer part; false when they are malformed.
bool read_integer_part(std::string_view text, std::size_t& at)
{
    if (at < text.size() && text[at] == '-')
        ++at;
    if (at >= text.size())
        return false;
    // A leading zero ends the integer part at once: in "012" the cursor stops at the 1, and the
    // callers' end check then fails.
    if (text[at] == '0') {
        ++at;
        return true;
    }
    return skip_digits(text, at) > 0;
}

}

bool is_number_text(std::string_view text)
{
    std::size_t at = 0;
    if (!read_integer_part(text, at))
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (skip_digits(text, at) == 0)
            return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (skip_digits(text, at) == 0)
            return false;
    }
    return at == text.size();
}

bool is_integer_text(std::string_view text)
{
    std::size_t at = 0;
    return read_integer_part(text, at) && at == text.size();
}

}
