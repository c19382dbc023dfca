// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/overlays/NoticeAction.h"
#include "platform/services/overlays/NoticeOverlay.h"

#include <string>
#include <vector>

namespace lumora::services {

// Where the app and the desktop services tell the user what an action did: that it worked, or in
// plain words why not and what to do. The scene attaches its notice overlay; without one (a scene
// that has none) the notice is only kept here. Every notice is kept, oldest first, for tests and
// the script driver's log.
class NoticeBoard {
public:
    void attach(NoticeOverlay& overlay) { m_overlay = &overlay; }
    void show(std::string const& text, NoticeAction action = {});
    // Takes the cards off the screen (a panel that needs the room opens); they stay in shown().
    void put_away()
    {
        if (auto* overlay = m_overlay.get())
            overlay->close();
    }

    std::vector<std::string> const& shown() const { return m_shown; }
    // The action label each notice offered ("" for none), in the order of shown().
    std::vector<std::string> const& actions() const { return m_actions; }
    void clear()
    {
        m_shown.clear();
        m_actions.clear();
    }

private:
    engine::Handle<NoticeOverlay> m_overlay;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_actions;
};

}
