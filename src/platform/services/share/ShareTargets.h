// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/Clipboard.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/share/ShareRequest.h"
#include "platform/services/share/ShareTarget.h"

#include <functional>
#include <string>

namespace lumora::services {

// What each target of the share sheet does on a desktop. Copy text goes to the clipboard; Email
// asks the portal to compose a mail (subject, body, the files attached by descriptor), else runs
// xdg-email; Open folder asks the portal to show the folder of the first file, else runs xdg-open
// on that folder's own path. The outcome arrives through `done`, from the frame loop for the
// ways that take time; the log names the way used and the outcome.
class ShareTargets {
public:
    // ok, and the reason when not.
    using Done = std::function<void(bool ok, std::string const& reason)>;

    ShareTargets(DesktopPortal& portal, ProcessLauncher& launcher) : m_portal(portal), m_launcher(launcher) { }

    // Whether the request gives the target anything to work with.
    static bool applies(ShareTarget target, ShareRequest const& request);

    void perform(ShareTarget target, ShareRequest const& request, Clipboard* clipboard, Done done);

private:
    void copy_text(ShareRequest const&, Clipboard*, Done const&);
    void email(ShareRequest const&, Done);
    void email_program(ShareRequest const&, Done const&);
    void open_folder(ShareRequest const&, Done);
    void open_folder_program(std::filesystem::path const& folder, Done const&);
    void run(char const* target, std::vector<std::string> argv, Done const& done);

    DesktopPortal& m_portal;
    ProcessLauncher& m_launcher;
};

}
