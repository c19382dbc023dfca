// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace lumora::engine {

// A bar filled from the left (or the bottom) to `fill` (0 to 1) of its rectangle.
class FillImage final : public Component {
public:
    std::string_view class_name() const override { return "FillImage"; }

    float fill = 1;
    bool horizontal = true;
    Color color {};
    Color background { 0, 0, 0, 0 };
};

}
