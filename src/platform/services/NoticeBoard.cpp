/*
 * Logs and keeps each notice, then presents it if an overlay is attached.
 */
#include "platform/services/NoticeBoard.h"

#include "platform/core/Log.h"

namespace lumora::services {

void NoticeBoard::show(std::string text)
{
    log_line("notice: " + text);
    m_shown.push_back(text);
    if (auto* overlay = m_overlay.get())
        overlay->present(text);
}

}
