// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::services {

// Where a wallpaper goes. Unspecified lets the system choose, which on a desktop means both screens.
enum class WallpaperTarget { Unspecified = 0, System = 1, Lock = 2 };

// The name the desktop portal uses for the target: "both", "background" or "lockscreen".
inline char const* portal_name(WallpaperTarget target)
{
    switch (target) {
    case WallpaperTarget::Unspecified: return "both";
    case WallpaperTarget::System: return "background";
    case WallpaperTarget::Lock: return "lockscreen";
    }
    return "both";
}

}
