// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/TextLabel.h"

#include <functional>
#include <string>
#include <vector>

namespace lumora::services {

// The on-screen keyboard of the desktop: a key grid made of engine objects below its own object
// (digits, letters, shift, back, space, enter), built when the component loads. It reports three
// events (a key with its text, the back key, the enter key) and is shown or hidden on request.
// A tap on a key keeps the focused field's edit going, as a phone's keyboard does, so the key grid
// and the physical keyboard type into the same field. Shift makes the next letter a capital.
//
// Keys are named "Key_" and their character ("Key_a", "Key_7"), or "Key_Space", "Key_Back",
// "Key_Enter" and "Key_Shift", so scripts and tests tap them by name.
class OnScreenKeyboard final : public engine::Component {
public:
    std::string_view class_name() const override { return "OnScreenKeyboard"; }

    struct Style {
        engine::Color key { 52, 56, 70, 255 };
        engine::Color special { 36, 39, 50, 255 };
        engine::Color active { 255, 170, 64, 255 };
        engine::Color text { 236, 238, 244, 255 };
        float text_size = 20;
        float gap = 6;
        float corner_radius = 8;
    };
    Style style;

    void on_key_pressed(std::function<void(std::string const&)> handler) { m_key.push_back(std::move(handler)); }
    void on_back_pressed(std::function<void()> handler) { m_back.push_back(std::move(handler)); }
    void on_enter_pressed(std::function<void()> handler) { m_enter.push_back(std::move(handler)); }

    // Shows or hides the key grid. The second flag is part of the phone's call and has no meaning
    // for an in-app grid.
    void show(bool visible, bool second = false);
    bool visible() const;

    // The key grid is made here, once.
    void on_load() override;
    bool keeps_input_focus() const override { return true; }

    // What a tap on the key of that name does ("a", "7", "Space", "Back", "Enter", "Shift").
    void press(std::string const& key);

private:
    void build();
    void set_shift(bool on);

    bool m_built = false;
    bool m_shift = false;
    std::vector<std::function<void(std::string const&)>> m_key;
    std::vector<std::function<void()>> m_back;
    std::vector<std::function<void()>> m_enter;
    std::vector<engine::Handle<engine::TextLabel>> m_letter_labels;
    engine::Handle<engine::ImageView> m_shift_key;
};

}
