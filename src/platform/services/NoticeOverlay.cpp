/*
 * Shows short notices as a stack of cards that time out one by one. The list runs oldest first
 * while the slots run newest first, and an id ties each notice to its delayed removal however the
 * positions shift. Each change to the list ends in refresh(), which fills the cards from it again.
 */
#include "platform/services/NoticeOverlay.h"

#include "platform/engine/Object.h"

#include <algorithm>

namespace lumora::services {

void NoticeOverlay::present(std::string const& message, NoticeAction action)
{
    // With no slots there is still room for one notice. With three slots and three notices, the
    // oldest is dropped before the new one enters.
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
    if (slot < m_notices.size())
        remove(m_notices[m_notices.size() - 1 - slot].id);
}

void NoticeOverlay::run_action(std::size_t slot)
{
    if (slot >= m_notices.size())
        return;
    // Copied because remove() erases the entry, and the action runs only after that.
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

void NoticeOverlay::refresh()
{
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        engine::Object* card = slot.card.get();
        if (!card)
            continue;
        if (i >= m_notices.size()) {
            card->hide();
            continue;
        }
        // With 3 notices, slot 0 shows index 2, the newest, and slot 2 shows index 0.
        Shown const& notice = m_notices[m_notices.size() - 1 - i];
        if (auto* text = slot.text.get())
            text->text = notice.text;
        if (auto* action = slot.action.get()) {
            if (notice.action) {
                action->object().show();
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
