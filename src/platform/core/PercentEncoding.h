// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <string>
#include <string_view>

namespace lumora {

// Percent-encoding of UTF-8 text as one address segment: ASCII letters, digits and "-._~" stay,
// every other byte becomes %XX with upper-case hex digits (a space is %20, a "/" is %2F).
std::string percent_encode_path_segment(std::string_view text);

// A name or value of an application/x-www-form-urlencoded body: the same rule, so a space is sent
// as %20 (never "+"), which every form decoder reads as a space.
std::string form_encode(std::string_view text);

enum class PercentError { BadEscape }; // "%" not followed by two hexadecimal digits

// Undoes "%XX" escapes (and "+" as a space when `plus_is_space`, as form bodies write it), once.
Result<std::string, PercentError> percent_decode(std::string_view text, bool plus_is_space);

}
