// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::services {

// The targets the share sheet offers; their names are what the result callback receives.
enum class ShareTarget { CopyText, Email, OpenFolder };

inline char const* to_string(ShareTarget target)
{
    switch (target) {
    case ShareTarget::CopyText: return "Copy text";
    case ShareTarget::Email: return "Email";
    case ShareTarget::OpenFolder: return "Open folder";
    }
    return "";
}

}
