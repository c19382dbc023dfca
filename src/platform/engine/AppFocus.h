// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <utility>
#include <vector>

namespace lumora::engine {

// Whether the app has the user's focus (its window is the active one; a system sheet over it takes
// the focus away). The host provides it as a service and reports changes; components listen with
// their own handle, so a destroyed component is never called.
class AppFocus {
public:
    bool focused() const { return m_focused; }

    void listen(Component& owner, std::function<void(bool)> handler)
    {
        m_listeners.push_back({ Handle<Component>(owner), std::move(handler) });
    }

    // Tells every live listener, in the order they listened, when the focus really changed.
    void set_focused(bool focused)
    {
        if (focused == m_focused)
            return;
        m_focused = focused;
        std::erase_if(m_listeners, [](Listener const& l) { return !l.owner; });
        auto listeners = m_listeners;
        for (auto& l : listeners) {
            if (l.owner)
                l.handler(focused);
        }
    }

private:
    struct Listener {
        Handle<Component> owner;
        std::function<void(bool)> handler;
    };
    bool m_focused = true;
    std::vector<Listener> m_listeners;
};

}
