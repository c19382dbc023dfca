// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/InputFocus.h"

#include <algorithm>

namespace lumora::services {

// Combines the window's focus with a count of open sheets, and calls the hooks only when the
// combined answer flips: each setter reads the answer, changes its part, then passes the old
// answer to changed().
void InputFocus::set_window_focus(bool focused)
{
    bool before = has_focus();
    m_window = focused;
    changed(before);
}

void InputFocus::take()
{
    bool before = has_focus();
    ++m_taken;
    changed(before);
}

void InputFocus::give_back()
{
    bool before = has_focus();
    // An extra give_back() stays at 0; at -1 has_focus() would be false with no sheet open.
    m_taken = std::max(0, m_taken - 1);
    changed(before);
}

void InputFocus::subscribe(std::weak_ptr<void> owner, Hook hook)
{
    m_hooks.push_back({ std::move(owner), std::move(hook) });
}

void InputFocus::changed(bool before)
{
    bool now = has_focus();
    if (now == before)
        return;
    std::erase_if(m_hooks, [](Subscriber const& s) { return s.owner.expired(); });
    // A hook may subscribe another; those hear the next change.
    auto hooks = m_hooks;
    for (auto& s : hooks) {
        // Checked again because an earlier hook may have ended this owner's life.
        if (!s.owner.expired())
            s.hook(now);
    }
}

}
