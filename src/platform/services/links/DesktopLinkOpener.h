// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/links/LinkOpener.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/links/ProcessLauncher.h"

#include <string_view>

namespace lumora::services {

// Opens web addresses: the portal's OpenURI, else xdg-open (fork and exec, never a shell). Only
// http and https addresses with a host and without spaces or control characters are opened;
// anything else is refused with a log line, so text from a server can never open a local file or
// run a scheme handler. A file is shown in its folder through the portal's OpenDirectory, else by
// xdg-open on the folder's own path. Whatever fails is logged and, with a notice board, told to the
// user as "Could not open the link" with the reason.
class DesktopLinkOpener final : public LinkOpener, public engine::Tracked {
public:
    DesktopLinkOpener(DesktopPortal& portal, ProcessLauncher& launcher, NoticeBoard* notices = nullptr)
        : m_portal(portal)
        , m_launcher(launcher)
        , m_notices(notices)
    {
    }

    bool open(std::string_view url) override;
    void show_in_folder(std::filesystem::path const& file) override;

    static bool is_web_address(std::string_view url);

private:
    DesktopPortal& m_portal;
    ProcessLauncher& m_launcher;
    NoticeBoard* m_notices;

    void xdg_open(std::string const& what, std::string const& target);
    void failed(std::string const& why);
};

}
