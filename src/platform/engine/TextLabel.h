// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace lumora::engine {

enum class Align { Start, Center, End };

// A line or block of UTF-8 text. `rich` lets the renderer read <b>, <i> and <color=#RRGGBB> tags.
class TextLabel final : public Component {
public:
    std::string_view class_name() const override { return "TextLabel"; }
    std::unique_ptr<Component> copy() const override { return std::make_unique<TextLabel>(*this); }

    std::string text;
    float size = 18;
    Color color {};
    Align align = Align::Start;
    Align vertical_align = Align::Center;
    bool bold = false;
    bool wrap = false;
    bool rich = false;
};

}
