#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/DesktopPortal.h"
#include "platform/services/LinkOpener.h"
#include "platform/services/ProcessLauncher.h"

#include <string_view>

namespace lumora::services {

// Opens web addresses: the portal's OpenURI, else xdg-open (fork and exec, never a shell). Only
// http and https addresses with a host and without spaces or control characters are opened;
// anything else is refused with a log line, so text from a server can never open a local file or
// run a scheme handler.
class DesktopLinkOpener final : public LinkOpener, public engine::Tracked {
public:
    DesktopLinkOpener(DesktopPortal& portal, ProcessLauncher& launcher)
        : m_portal(portal)
        , m_launcher(launcher)
    {
    }

    bool open(std::string_view url) override;

    static bool is_web_address(std::string_view url);

private:
    DesktopPortal& m_portal;
    ProcessLauncher& m_launcher;
};

}
