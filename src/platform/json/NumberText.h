// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace lumora::json {

// Whether `text` is exactly one JSON number: an optional minus, an integer part without leading
// zeros, an optional fraction and an optional exponent. Nothing before or after it.
bool is_number_text(std::string_view text);

// Whether `text` is a JSON number written as an integer literal: no fraction, no exponent.
bool is_integer_text(std::string_view text);

}
