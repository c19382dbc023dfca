// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/services/overlays/OnScreenKeyboard.h"

#include <string>

namespace lumora {

// Connects the on-screen keyboard to the search field: its keys type into the field, the input area
// fades in when the keyboard opens, the field keeps the focus while the keyboard panel is open, and
// the caret stays at the end of the text. It never starts a search.
class KeyboardController final : public engine::Component {
public:
    std::string_view class_name() const override { return "KeyboardController"; }

    engine::Handle<services::OnScreenKeyboard> keyboard;
    engine::Handle<engine::InputField> inputAnswer;
    engine::Handle<engine::OpacityGroup> inputArea;
    // The field's characters after its last change (UTF-8).
    std::string _currentText;

    static constexpr double fade_seconds = 0.2;

    void on_load() override;  // the first showing: the set-up
    void on_frame() override; // the focus step

    void ShowKeyboard(bool flag);
    void OnInputFieldChange();

private:
    void OnInputFieldSubmit(std::string const& message);
};

}
