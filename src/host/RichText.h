// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::host {

// One stretch of text with one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<engine::Color> color; // none: the label's own colour

    bool operator==(TextRun const&) const = default;
};

// Splits a label's text at its <b>, <i> and <color=#RRGGBB> tags (closing tags pop the style).
// Anything that is not one of those tags stays text, so a stray "<" shows as typed.
std::vector<TextRun> parse_rich_text(std::string_view text, bool bold);

}
