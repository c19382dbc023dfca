// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/overlays/NoticeOverlay.h"

#include "platform/engine/Object.h"

#include <algorithm>

namespace lumora::services {

// Keeps a queue of notices, oldest first, and mirrors it onto the card slots, newest in slot 0.
// Each notice gets an id that also names its delayed removal, so timers, clicks and evictions
// agree on which one is meant even as positions shift. A change to the queue is followed by a
// refresh that lays out the cards again. Taking a notice away early also cancels its timer.
void NoticeOverlay::present(std::string const& message, NoticeAction action)
{
    // At least 1, so that an overlay without slots still holds one notice and the loop below never
    // pops an empty queue.
    std::size_t room = std::max<std::size_t>(1, slots.size());
    while (m_notices.size() >= room) {
        cancel_call(call_name(m_notices.front().id));
        m_notices.pop_front();
    }
    std::uint64_t id = m_next_id++;
    m_notices.push_back({ id, message, std::move(action) });
    call_later(call_name(id), shown_seconds, [this, id] { remove(id); });
    refresh();
}

void NoticeOverlay::dismiss(std::size_t slot)
{
    // Slots count from the newest and the queue from the oldest: with three notices, slot 0 is
    // index 2 and slot 2 is index 0.
    if (slot < m_notices.size())
        remove(m_notices[m_notices.size() - 1 - slot].id);
}

void NoticeOverlay::run_action(std::size_t slot)
{
    if (slot >= m_notices.size())
        return;
    // A copy, because remove() destroys the queued one. It is gone before the action runs, so the
    // action may itself present or close notices.
    Shown notice = m_notices[m_notices.size() - 1 - slot];
    remove(notice.id);
    if (notice.action)
        notice.action.run();
}

void NoticeOverlay::close()
{
    for (auto const& n : m_notices)
        cancel_call(call_name(n.id));
    m_notices.clear();
    refresh();
}

void NoticeOverlay::remove(std::uint64_t id)
{
    cancel_call(call_name(id));
    std::erase_if(m_notices, [id](Shown const& n) { return n.id == id; });
    refresh();
}

// The lines a wrapped text takes, by a greedy wrap on an average glyph width.
float NoticeOverlay::card_height(Slot const& slot, std::string const& text, bool with_action) const
{
    engine::TextLabel const* label = slot.text.get();
    float size = label ? label->size : 16;
    float card_width = slot.card ? slot.card->rect().w : 0;
    float width = card_width - text_left - (with_action ? text_right_with_action : text_right);
    // A card without a usable width is measured as if its text had 360.
    if (card_width <= 0 || width <= 0)
        width = 360;
    // At size 16 a glyph counts as 8.8 wide, so a width of 360 holds 40 characters. The floor of 8
    // also keeps the splitting loop below from running forever on zero.
    auto per_line = static_cast<std::size_t>(std::max(8.f, width / (size * 0.55f)));
    std::size_t lines = 1, used = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        std::size_t word = (end == std::string::npos ? text.size() : end) - start;
        std::size_t needed = used == 0 ? word : used + 1 + word;
        // With 40 to a line, words of 30 and 15 need 46 with the space, so the second starts a new
        // line. A single word of 100 takes three lines, leaving 20 used on the last.
        if (needed > per_line && used > 0) {
            ++lines;
            used = word;
        } else {
            used = needed;
        }
        while (used > per_line) { // a word longer than a line breaks where the line ends
            ++lines;
            used -= per_line;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // One line at size 16 needs 40.8 and gets the minimum of 64; three lines need 82.4.
    return std::max(min_card_height, static_cast<float>(lines) * size * 1.3f + text_padding);
}

void NoticeOverlay::refresh()
{
    float bottom = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        engine::Object* card = slot.card.get();
        if (!card)
            continue;
        // Slots beyond the number of notices are hidden, which clears cards left from a fuller
        // stack.
        if (i >= m_notices.size()) {
            card->hide();
            continue;
        }
        Shown const& notice = m_notices[m_notices.size() - 1 - i];
        bool with_action = static_cast<bool>(notice.action);
        float height = card_height(slot, notice.text, with_action);
        card->layout = engine::RectSpec::bottom_band(height, bottom);
        // The next card starts above this one: heights of 64 and 82.4 with a gap of 8 put the
        // first three bottoms at 0, 72 and 162.4.
        bottom += height + gap;
        if (auto* text = slot.text.get()) {
            text->text = notice.text;
            text->object().layout.offset_min.x = text_left;
            text->object().layout.offset_max.x = -(with_action ? text_right_with_action : text_right);
        }
        if (auto* action = slot.action.get()) {
            if (notice.action) {
                action->object().show();
                // The button's caption is the text label on its first child; a button without one
                // still works, with its caption unchanged.
                if (auto* first = action->object().first_child(); first && first->get<engine::TextLabel>())
                    first->get<engine::TextLabel>()->text = notice.action.label;
            } else {
                action->object().hide();
            }
        }
        card->show();
    }
    if (m_notices.empty())
        object().hide();
    else
        object().show();
}

}
