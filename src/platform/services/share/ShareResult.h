// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::services {

// How a share ended; the names appear in log lines.
enum class ShareResult { Unknown = 0, Shared = 1, NotShared = 2 };

inline char const* to_string(ShareResult result)
{
    switch (result) {
    case ShareResult::Unknown: return "Unknown";
    case ShareResult::Shared: return "Shared";
    case ShareResult::NotShared: return "NotShared";
    }
    return "Unknown";
}

}
