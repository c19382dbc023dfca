// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/overlays/NoticeBoard.h"

#include "platform/core/Log.h"

namespace lumora::services {

// Logs and records each notice before passing it to an overlay, if one lives, and copies the label
// before the action is moved away.
void NoticeBoard::show(std::string const& text, NoticeAction action)
{
    log_line("notice: " + text);
    m_shown.push_back(text);
    m_actions.push_back(action ? action.label : std::string());
    if (auto* overlay = m_overlay.get())
        overlay->present(text, std::move(action));
}

}
