// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Texture.h"
#include "platform/services/wallpaper/Monitor.h"
#include "platform/services/wallpaper/MonitorsError.h"
#include "platform/services/wallpaper/WallpaperOutcome.h"
#include "platform/services/wallpaper/WallpaperTarget.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumora::services {

// The part of the picture that should stay visible when the system crops it.
struct CropHint {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Sets wallpapers. Every set ends in one WallpaperOutcome, handed to the completion given with it
// (on the UI thread, before the call returns or later; an empty one is allowed); the service also
// writes its log line and shows the notice made from it.
class WallpaperService {
public:
    using MonitorsDone = std::function<void(Result<std::vector<Monitor>, MonitorsError>)>;

    virtual ~WallpaperService() = default;
    virtual void set(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                     WallpaperTarget target, WallpaperDone done)
        = 0;
    // As set, for a picture the user cut to the screen's shape: the desktop keeps it apart from
    // the pictures set whole.
    virtual void set_cropped(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                             WallpaperTarget target, WallpaperDone done)
    {
        set(texture, crop, allow_backup, target, std::move(done));
    }
    // The system's own crop-and-set chooser.
    virtual void open_chooser(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                              WallpaperTarget target, WallpaperDone done)
        = 0;

    // Why this desktop cannot do a set of that target (or, with `chooser`, open the chooser), in
    // words for the user, when that is known before trying; "" when it can or may.
    virtual std::string why_not(WallpaperTarget /*target*/, bool /*chooser*/) const { return {}; }
    // The monitors of the desktop, when it can set a picture on each of them; otherwise why not. `done` runs on the UI
    // thread, before the call returns or later.
    virtual void query_monitors(MonitorsDone done) = 0;
    // Sets each picture on its monitor and reports the outcome like set() does; `note` is added to
    // the notice that reports it (a picture shown larger than it is, for one).
    virtual void set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note, WallpaperDone done)
        = 0;
};

}
