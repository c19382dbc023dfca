// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/InputField.h"

#include "platform/engine/Engine.h"
#include "platform/engine/OpacityGroup.h"

#include <algorithm>

namespace lumora::engine {

// Edits one UTF-8 string around a caret kept as a byte offset, with an all-selected flag that
// makes the next typing or backspace replace or clear the text. Pasting and a multiline enter end
// in type(); it, backspace() and set_text() report a new text through notify(). Focus is held both
// here and in the engine's Input, so focus(), unfocus() and on_destroy() keep the two in step.
// notify() runs on copies of the handler list and the text, because a handler may add handlers,
// change the text or destroy the field; once the field is gone, the remaining handlers are
// skipped.
void InputField::notify(std::vector<Handler> const& handlers)
{
    auto copy = handlers;
    auto text = m_text;
    Handle<Component> alive(this);
    for (auto& h : copy) {
        if (!alive)
            return;
        h(text);
    }
}

void InputField::set_text(std::string text)
{
    // Compared before the move, which gives the new text away. Setting the same text still drops
    // the selection but calls no handler.
    bool changed = text != m_text;
    set_text_without_notify(std::move(text));
    if (changed)
        notify(m_value_changed);
}

void InputField::set_text_without_notify(std::string text)
{
    m_text = std::move(text);
    m_caret = std::min(m_caret, m_text.size());
    m_all_selected = false;
}

void InputField::set_caret(std::size_t position)
{
    m_caret = std::min(position, m_text.size());
    // Never inside a UTF-8 sequence.
    while (m_caret > 0 && m_caret < m_text.size() && (static_cast<unsigned char>(m_text[m_caret]) & 0xC0) == 0x80)
        --m_caret;
    m_all_selected = false;
}

void InputField::caret_left()
{
    if (m_all_selected) {
        set_caret(0);
        return;
    }
    if (m_caret == 0)
        return;
    std::size_t at = m_caret - 1;
    // In "aé" (bytes 61 C3 A9) a caret at 3 tries 2, finds the continuation byte A9 and stops at
    // 1.
    while (at > 0 && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80)
        --at;
    m_caret = at;
}

void InputField::caret_right()
{
    if (m_all_selected) {
        move_caret_to_end();
        return;
    }
    if (m_caret >= m_text.size())
        return;
    std::size_t at = m_caret + 1;
    while (at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80)
        ++at;
    m_caret = at;
}

void InputField::select_all()
{
    if (m_text.empty())
        return;
    m_all_selected = true;
    m_caret = m_text.size();
}

void InputField::paste(std::string const& utf8)
{
    std::string text;
    text.reserve(utf8.size());
    for (char c : utf8) {
        auto const byte = static_cast<unsigned char>(c);
        if (!multiline && (c == '\n' || c == '\r' || c == '\t'))
            text += ' ';
        else if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F)
            continue;
        else
            text += c;
    }
    // A single-line " a\tb\r\n" is " a b  " by now and ends as "a b". Blanks alone end empty,
    // which type() ignores, so a selection is not replaced.
    if (!multiline) {
        std::size_t const first = text.find_first_not_of(' ');
        std::size_t const last = text.find_last_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    type(text);
}

void InputField::focus()
{
    if (m_focused || !interactable)
        return;
    m_focused = true;
    engine().input().set_focus(this);
    if (select_all_on_focus && !m_text.empty())
        m_all_selected = true;
    m_caret = m_text.size();
}

void InputField::unfocus()
{
    if (!m_focused)
        return;
    // Cleared before any other call, so a nested unfocus() returns at once and end edit is not
    // reported twice.
    m_focused = false;
    m_all_selected = false;
    if (engine().input().focused() == this)
        engine().input().set_focus(nullptr);
    notify(m_end_edit);
}

void InputField::type(std::string const& utf8)
{
    if (utf8.empty())
        return;
    if (m_all_selected) {
        m_text.clear();
        m_caret = 0;
        m_all_selected = false;
    }
    m_text.insert(m_caret, utf8);
    m_caret += utf8.size();
    notify(m_value_changed);
}

void InputField::backspace()
{
    if (m_all_selected) {
        m_all_selected = false;
        if (!m_text.empty()) {
            m_text.clear();
            m_caret = 0;
            notify(m_value_changed);
        }
        return;
    }
    if (m_caret == 0)
        return;
    std::size_t start = m_caret - 1;
    while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80)
        --start;
    m_text.erase(start, m_caret - start);
    m_caret = start;
    notify(m_value_changed);
}

void InputField::enter()
{
    if (multiline) {
        type("\n");
        return;
    }
    // A submit handler may destroy the field; unfocus() would then run on a dead object.
    Handle<Component> alive(this);
    notify(m_submit);
    if (alive)
        unfocus();
}

void InputField::on_tap(Vec2)
{
    if (interactable && interactable_here(object()))
        focus();
}

void InputField::on_hidden() { unfocus(); }

void InputField::on_destroy()
{
    if (m_focused && engine().input().focused() == this)
        engine().input().set_focus(nullptr);
    m_focused = false;
}

}
