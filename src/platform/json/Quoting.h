// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora::json {

// Appends `utf8` to `out` as a JSON string, quotes included, by the one text rule of every JSON
// file this system writes:
// - U+0020..U+007E as they are, except `"` and `\`, which get a backslash before them;
// - backspace, tab, line feed, form feed and carriage return as \b \t \n \f \r;
// - every other character (other control characters, every non-ASCII character) as \u and four
//   upper-case hex digits of its UTF-16 code unit, two such escapes beyond U+FFFF.
// Invalid UTF-8 (a stray continuation byte, a truncated or overlong sequence, a surrogate, a value
// beyond U+10FFFF) is not copied through: each byte that does not start a valid sequence becomes
// \uFFFD, and reading goes on with the next byte.
void append_quoted(std::string& out, std::string_view utf8);

}
