// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora::text {

// Title case under "en-US", word by word over ICU's word boundaries: the first letter of a word
// upper case and its other letters lower case. A word written entirely in capitals ("NASA",
// "4K") is kept as it is. Spaces and punctuation between words stay as they are.
std::string title_case_en_us(std::string_view utf8);

// Upper and lower case with the current culture's casing rules (Turkish i and İ under tr-TR).
std::string to_upper(std::string_view utf8);
std::string to_lower(std::string_view utf8);

// The first character (a whole grapheme, so a letter with its accents) upper-cased and the rest
// lower-cased, both with the current culture. "NASA" -> "Nasa"; "" stays "".
std::string upper_first(std::string_view utf8);

}
