// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/HostActivity.h"

#include "platform/core/Log.h"

namespace lumora::services {

// Turns a send intent into a ShareRequest and hands it to the share service. A chooser is
// unwrapped first: the file, subject and text come from the intent inside it, and the title from
// the chooser itself. The result says whether the request was handed over, not whether the user
// shared anything.
bool HostActivity::startActivity(Intent const& intent)
{
    Intent const* send = &intent;
    std::string const* title = nullptr;
    if (intent.action == Intent::ACTION_CHOOSER) {
        send = intent.intent_extra(Intent::EXTRA_INTENT);
        title = intent.text_extra(Intent::EXTRA_TITLE);
    }
    // Null when a chooser holds no intent. Only one level is unwrapped, so a chooser inside a
    // chooser is refused.
    if (!send || send->action != Intent::ACTION_SEND) {
        log_warning("intent bridge: refused: startActivity of "
                    + (send ? send->action : std::string("a chooser without an intent")));
        return false;
    }

    ShareRequest request;
    if (Uri const* stream = send->uri_extra(Intent::EXTRA_STREAM)) {
        auto path = stream->local_path();
        if (!path) {
            log_warning("intent bridge: refused: the stream is not a local file address: " + stream->text());
            return false;
        }
        request.add_file(*path, send->type);
    }
    if (auto const* subject = send->text_extra(Intent::EXTRA_SUBJECT))
        request.set_subject(*subject);
    if (auto const* text = send->text_extra(Intent::EXTRA_TEXT))
        request.set_text(*text);
    if (title)
        request.set_title(*title);
    log_line("intent bridge: startActivity: the send intent goes to the share sheet");
    m_share.share(std::move(request));
    return true;
}

}
