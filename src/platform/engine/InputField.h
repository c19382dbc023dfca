// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace lumora::engine {

// A text input field. A tap focuses it; text typed while it has the focus goes in at the caret.
// Events: value changed (every change of the text, also when code sets it), end edit (the focus
// leaves), submit (enter in a single-line field, before it ends the edit).
class InputField final : public Component {
public:
    std::string_view class_name() const override { return "InputField"; }

    using Handler = std::function<void(std::string const&)>;

    std::string placeholder;
    bool select_all_on_focus = false;
    bool hide_input_line = false;
    bool soft_keyboard = true;
    bool multiline = false;
    bool interactable = true;
    float text_size = 18;

    std::string const& text() const { return m_text; }
    void set_text(std::string text);
    void set_text_without_notify(std::string text);

    // Caret position as a byte offset into the UTF-8 text.
    std::size_t caret() const { return m_caret; }
    void set_caret(std::size_t position);
    void move_caret_to_end() { set_caret(m_text.size()); }
    // One character (a whole UTF-8 sequence) left or right; with all the text selected, the caret
    // goes to the selection's start or end instead.
    void caret_left();
    void caret_right();
    bool all_selected() const { return m_all_selected; }
    // Selects all the text: the next typing or paste replaces it, a backspace clears it.
    void select_all();

    bool focused() const { return m_focused; }
    void focus();
    void unfocus();

    // Editing as a keyboard does it.
    void type(std::string const& utf8);
    void backspace();
    void enter();
    // Clipboard text, typed at the caret. A single-line field takes one line: line breaks and tabs
    // become spaces, other control characters go, and spaces around the text are trimmed.
    void paste(std::string const& utf8);

    void on_value_changed(Handler h) { m_value_changed.push_back(std::move(h)); }
    void on_end_edit(Handler h) { m_end_edit.push_back(std::move(h)); }
    void on_submit(Handler h) { m_submit.push_back(std::move(h)); }

    bool handles_tap() const override { return true; }
    void on_tap(Vec2) override;
    void on_hidden() override;
    void on_destroy() override;

private:
    void notify(std::vector<Handler> const&);

    std::string m_text;
    std::size_t m_caret = 0;
    bool m_focused = false;
    bool m_all_selected = false;
    std::vector<Handler> m_value_changed;
    std::vector<Handler> m_end_edit;
    std::vector<Handler> m_submit;
};

}
