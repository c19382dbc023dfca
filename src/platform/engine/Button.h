// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <vector>

namespace lumora::engine {

// A button: taps run its handlers, in the order they were added, while it is usable and every
// opacity group above it is interactable.
class Button final : public Component {
public:
    std::string_view class_name() const override { return "Button"; }
    // Its handlers stay with the original: a copy wires its own.
    std::unique_ptr<Component> copy() const override
    {
        auto button = std::make_unique<Button>();
        button->usable = usable;
        return button;
    }

    bool usable = true;

    void on_click(std::function<void()> handler) { m_handlers.push_back(std::move(handler)); }
    // Runs the handlers as a tap would.
    void click() { on_tap({}); }

    bool handles_tap() const override { return true; }
    void on_tap(Vec2) override;

private:
    std::vector<std::function<void()>> m_handlers;
};

}
