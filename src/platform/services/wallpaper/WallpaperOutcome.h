// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/wallpaper/WallpaperFault.h"
#include "platform/services/wallpaper/WallpaperTarget.h"

#include <filesystem>
#include <functional>
#include <string>

namespace lumora::services {

// How a set ended. Set: the desktop now shows the picture (perhaps not everywhere asked, see
// `undone`). NotSupported: this desktop has no way to do it. Cancelled: the user said no in the
// desktop's own dialog. Refused: the desktop would not (a stored "no" to setting backgrounds, a
// portal that ended without doing it). Failed: a way was tried and broke (a program failed, a
// file could not be written, no answer).
enum class WallpaperEnd { Set, NotSupported, Cancelled, Refused, Failed };

char const* to_string(WallpaperEnd end);

// The outcome of one set, handed to the completion given with the request. The notice the user
// sees and `lumora rotate`'s line are both made from it (notice_text).
struct WallpaperOutcome {
    enum class Kind { Single, Chooser, EachMonitor };

    WallpaperEnd end = WallpaperEnd::Failed;
    Kind kind = Kind::Single;
    WallpaperTarget target = WallpaperTarget::System;
    std::string way;               // what did it or tried: "portal", "gnome", "kde", "sway", "feh", "file", "desktop"
    WallpaperFault cause;          // why it did not happen (describe() words it)
    std::string undone;            // for a set: what it left undone ("the lock screen was not changed: ...")
    std::string note;              // for a set: what the notice adds (a picture shown larger than it is)
    std::string missing_program;   // the program this desktop needs and lacks
    std::string change_at;         // for a refusal the desktop remembers: where the user can change it
    std::filesystem::path left_at; // the picture (or folder of pictures) left to set by hand
    bool left_several = false;     // left_at is a folder of several pictures
    bool lock_screen_too = false;  // the home screen's picture shows on the lock screen too

    bool set() const { return end == WallpaperEnd::Set; }
};

using WallpaperDone = std::function<void(WallpaperOutcome const&)>;

// The outcome in the words of the notice: "Wallpaper set: home screen", "Could not set the lock
// screen: ...".
std::string notice_text(WallpaperOutcome const& outcome);

}
