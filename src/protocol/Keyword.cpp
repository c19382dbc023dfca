// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/Keyword.h"

#include "platform/core/Utf8.h"

namespace lumora::protocol {

namespace {

// Decides which words may be stored, which may name a symbol file and which may name a collection.
// The symbol check builds on the storable one, while the collection check stands alone on a plain
// ASCII list.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}

bool is_storable_keyword(std::string_view keyword)
{
    return for_each_code_point(keyword, [](char32_t c) { return c != U';' && !is_control(c); });
}

bool is_symbol_name(std::string_view keyword)
{
    // The 200 counts bytes, not characters, so a keyword of 100 two-byte letters just fits.
    return !keyword.empty() && keyword.size() <= 200 && keyword != "." && keyword != ".."
        && keyword.find('/') == std::string_view::npos && is_storable_keyword(keyword);
}

bool is_collection_word(std::string_view word)
{
    if (word.empty() || word.size() > 64)
        return false;
    for (char c : word) {
        bool const letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit)
            return false;
    }
    return true;
}

}
