// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/KeyboardController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace lumora {

namespace {

// The text without its last character (a whole UTF-8 sequence).
std::string without_last_character(std::string text)
{
    if (text.empty())
        return text;
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
    return text;
}

}

void KeyboardController::on_load()
{
    engine::Handle<KeyboardController> self(this);
    if (inputAnswer) {
        inputAnswer->on_submit([self](std::string const& message) {
            if (self)
                self->OnInputFieldSubmit(message);
        });
        inputAnswer->select_all_on_focus = false;
    }
    if (!keyboard)
        return;
    keyboard->object().show();
    engine::Handle<engine::InputField> field = inputAnswer;
    keyboard->on_key_pressed([field](std::string const& key) {
        if (field)
            field->set_text(field->text() + key);
    });
    keyboard->on_back_pressed([field] {
        if (field)
            field->set_text(without_last_character(field->text()));
    });
    // The field is one line: the key grid's return ends the edit as Enter does, and the field's
    // submit starts the search. A line break would only make the keyword one that is never found.
    keyboard->on_enter_pressed([field] {
        if (field)
            field->enter();
    });
}

void KeyboardController::on_frame()
{
    // While the keyboard panel is open the field keeps the focus, as a tap on it would give it.
    if (inputAnswer && !inputAnswer->focused() && inputAnswer->object().active())
        inputAnswer->on_tap({});
}

void KeyboardController::ShowKeyboard(bool flag)
{
    engine::Handle<engine::OpacityGroup> area = inputArea;
    scene().tweens().cancel(*this);
    if (flag) {
        if (area)
            scene().tweens().start(
                *this, 0, 1, fade_seconds,
                [area](float opacity) {
                    if (area)
                        area->opacity = opacity;
                },
                [area] {
                    if (area) {
                        area->interactable = true;
                        area->receives_taps = true;
                    }
                });
        if (inputAnswer) {
            if (inputAnswer->object().active())
                inputAnswer->focus();
            inputAnswer->hide_input_line = true;
            inputAnswer->soft_keyboard = true;
        }
        if (keyboard)
            keyboard->show(true, false);
        return;
    }
    if (area) {
        area->interactable = false;
        area->receives_taps = false;
        area->opacity = 0;
    }
    if (inputAnswer) {
        inputAnswer->set_text("");
        inputAnswer->hide_input_line = true;
        inputAnswer->unfocus();
    }
    engine().input().set_focus(nullptr);
    if (keyboard)
        keyboard->show(false, false);
}

void KeyboardController::OnInputFieldSubmit(std::string const& message)
{
    // The text stays: the search that the submit started shows its keyword there. While the panel
    // is still open the field keeps the focus for the next keyword.
    if (message.empty() || !inputAnswer || !active())
        return;
    inputAnswer->focus();
}

void KeyboardController::OnInputFieldChange()
{
    if (!inputAnswer)
        return;
    _currentText = inputAnswer->text();
    inputAnswer->move_caret_to_end();
}

}
