// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <vector>

namespace lumora::engine {

// Runs handlers when its object is tapped, while enabled; a disabled trigger takes no taps.
class PointerTrigger final : public Component {
public:
    std::string_view class_name() const override { return "PointerTrigger"; }

    bool enabled = true;

    void on_click(std::function<void()> handler) { m_handlers.push_back(std::move(handler)); }

    bool handles_tap() const override { return enabled; }
    void on_tap(Vec2) override;

private:
    std::vector<std::function<void()>> m_handlers;
};

}
