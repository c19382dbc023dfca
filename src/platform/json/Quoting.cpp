// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Quoting.h"

#include <cstdint>

namespace lumora::json {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Decodes one code point at `text[at]`. Returns the number of bytes used, or 0 when the bytes
// there do not form a valid, shortest-form UTF-8 sequence.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code_point)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    std::uint8_t const lead = byte(0);
    std::size_t length = 0;
    // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // rejected as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code_point = lead & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end of a truncated sequence.
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    // Surrogates are halves of UTF-16 pairs and are not valid code points in UTF-8.
    bool const surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < minimum || code_point > 0x10FFFF || surrogate)
        return 0;
    return length;
}

void append_unit(std::string& out, std::uint16_t unit)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\u";
    out += digits[(unit >> 12) & 0xF];
    out += digits[(unit >> 8) & 0xF];
    out += digits[(unit >> 4) & 0xF];
    out += digits[unit & 0xF];
}

void append_escaped(std::string& out, char32_t code_point)
{
    if (code_point < 0x10000) {
        append_unit(out, static_cast<std::uint16_t>(code_point));
        return;
    }
    char32_t const offset = code_point - 0x10000;
    append_unit(out, static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
    append_unit(out, static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
}

}

void append_quoted(std::string& out, std::string_view utf8)
{
    // Room for the quotes and one character per input byte; escapes can still make the string
    // grow.
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    std::size_t at = 0;
    while (at < utf8.size()) {
        char const c = utf8[at];
        // Bytes of 0x80 and up fail this test whether char is signed or not, and so reach the
        // decoder.
        if (c >= 0x20 && c <= 0x7E) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
            ++at;
            continue;
        }
        switch (c) {
        case '\b':
            out += "\\b";
            ++at;
            continue;
        case '\t':
            out += "\\t";
            ++at;
            continue;
        case '\n':
            out += "\\n";
            ++at;
            continue;
        case '\f':
            out += "\\f";
            ++at;
            continue;
        case '\r':
            out += "\\r";
            ++at;
            continue;
        default: break;
        }
        char32_t code_point = 0;
        std::size_t const used = decode_utf8(utf8, at, code_point);
        if (used == 0) {
            append_escaped(out, replacement_character);
            // Skipping a single byte lets decoding resume at the next possible start: E2 82
            // followed by A gives two replacements, then A.
            ++at;
        } else {
            append_escaped(out, code_point);
            at += used;
        }
    }
    out += '"';
}

}
