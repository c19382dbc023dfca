/*
 * Decides whether a text may serve as a keyword, a symbol name or a collection word.
 * is_symbol_name adds file-name limits to is_storable_keyword, which walks the text one decoded
 * character at a time and stops at the first bad one. is_collection_word stands apart and takes
 * ASCII letters and digits only.
 */
#include "server/core/Keyword.h"

#include <cstdint>

namespace lumora::server {

namespace {

// Decodes one UTF-8 character at `at`; returns its length, 0 for an ill-formed sequence
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& out)
{
    auto const byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t const lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is ill-formed; this also keeps the loop below from
    // reading past the end.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, while C3 A9 gives 0xE9
    // and passes.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    out = value;
    return length;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}

bool is_storable_keyword(std::string_view keyword)
{
    // An empty keyword passes, as the loop never runs; is_symbol_name turns it away itself.
    for (std::size_t at = 0; at < keyword.size();) {
        char32_t c = 0;
        std::size_t const length = decode_utf8(keyword, at, c);
        if (length == 0 || c == U';' || is_control(c)) {
            return false;
        }
        at += length;
    }
    return true;
}

bool is_symbol_name(std::string_view keyword)
{
    // The limit of 200 counts bytes, not characters: ü takes two.
    return !keyword.empty() && keyword.size() <= 200 && keyword != "." && keyword != ".."
        && keyword.find('/') == std::string_view::npos && is_storable_keyword(keyword);
}

bool is_collection_word(std::string_view word)
{
    if (word.empty() || word.size() > 64) {
        return false;
    }
    for (char c : word) {
        bool const letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) {
            return false;
        }
    }
    return true;
}

}
