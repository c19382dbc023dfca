// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/Intent.h"
#include "platform/services/share/ShareService.h"

namespace lumora::services {

// The host activity as the intent bridge sees it: it starts exactly one kind of activity, a send
// intent (alone or in a chooser), which goes to the share sheet. Anything else is refused with a
// log line. The streamed file must be a local "file://" address.
class HostActivity {
public:
    explicit HostActivity(ShareService& share) : m_share(share) { }

    bool startActivity(Intent const& intent);

private:
    ShareService& m_share;
};

}
