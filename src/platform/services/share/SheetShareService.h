// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/InputFocus.h"
#include "platform/services/Clipboard.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/share/ShareService.h"
#include "platform/services/share/ShareSheet.h"
#include "platform/services/share/ShareTargets.h"

namespace lumora::services {

// Sharing on a desktop, which has no system share sheet: the request opens the app's own sheet
// (attached by the scene), and the target the user picks is carried out by ShareTargets. The
// result callback hears Shared with the target's name when the target worked, NotShared for
// Cancel or a target that failed (with a notice saying why), Unknown when the sheet went away.
class SheetShareService final : public ShareService, public engine::Tracked {
public:
    SheetShareService(InputFocus& focus, ShareTargets& targets, NoticeBoard& notices)
        : m_focus(focus)
        , m_targets(targets)
        , m_notices(notices)
    {
    }

    void attach(ShareSheet& sheet) { m_sheet = &sheet; }
    // The host provides the clipboard, possibly after the services are made: it is looked up at use.
    void set_clipboard_source(std::function<Clipboard*()> source) { m_clipboard = std::move(source); }

    void share(ShareRequest request) override;

    // From the sheet.
    InputFocus& focus() { return m_focus; }
    void perform(ShareTarget target, ShareRequest request);
    static void finish(ShareRequest const& request, ShareResult result, std::string const& target);

private:
    InputFocus& m_focus;
    ShareTargets& m_targets;
    NoticeBoard& m_notices;
    std::function<Clipboard*()> m_clipboard;
    engine::Handle<ShareSheet> m_sheet;
};

}
