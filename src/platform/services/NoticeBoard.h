#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/NoticeOverlay.h"

#include <string>
#include <vector>

namespace lumora::services {

// Where desktop services tell the user that something they asked for did not happen. The scene
// attaches its notice overlay; without one (a scene that has none) the notice is only kept here.
// Every notice is kept, oldest first, for tests and the script driver's log.
class NoticeBoard {
public:
    void attach(NoticeOverlay& overlay) { m_overlay = &overlay; }
    void show(std::string text);

    std::vector<std::string> const& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    engine::Handle<NoticeOverlay> m_overlay;
    std::vector<std::string> m_shown;
};

}
