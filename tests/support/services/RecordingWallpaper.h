// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/wallpaper/WallpaperService.h"

#include <utility>
#include <vector>

namespace lumora::services::testing {

// A wallpaper service for tests: it keeps every call, in order, and sets nothing.
class RecordingWallpaper final : public WallpaperService {
public:
    // The two flags tell which method was called: set() leaves both false, set_cropped() sets
    // cropped, open_chooser() sets chooser. The methods fill this by position, so reordering
    // fields means changing them too.
    struct Call {
        bool chooser = false;
        gfx::TextureRef texture;
        bool cropped = false;
        std::optional<CropHint> crop;
        bool allow_backup = false;
        WallpaperTarget target = WallpaperTarget::Unspecified;
    };

    void set(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup, WallpaperTarget target,
             WallpaperDone done) override
    {
        calls.push_back({ false, texture, false, crop, allow_backup, target });
        answer(std::move(done));
    }
    void set_cropped(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                     WallpaperTarget target, WallpaperDone done) override
    {
        calls.push_back({ false, texture, true, crop, allow_backup, target });
        answer(std::move(done));
    }
    void open_chooser(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                      WallpaperTarget target, WallpaperDone done) override
    {
        calls.push_back({ true, texture, false, crop, allow_backup, target });
        answer(std::move(done));
    }

    void query_monitors(MonitorsDone done) override
    {
        if (monitors_refused)
            done(*monitors_refused);
        else
            done(monitors);
    }
    void set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note, WallpaperDone done) override
    {
        each_monitor_calls.push_back({ std::move(pictures), note });
        answer(std::move(done));
    }

    // Every set is answered at once with `outcome`.
    void answer(WallpaperDone done) const
    {
        if (done)
            done(outcome);
    }

    struct EachMonitorCall {
        std::vector<MonitorPicture> pictures;
        std::string note;
    };

    std::vector<Call> calls;
    std::vector<Monitor> monitors;                 // what query_monitors answers
    std::optional<MonitorsError> monitors_refused; // when set, the reason query_monitors gives instead
    // A desktop that cannot list its monitors for a picture on each, for the reason given (as the
    // notice says it); none for "".
    static std::optional<MonitorsError> refusal(std::string const& why)
    {
        if (why.empty())
            return std::nullopt;
        return MonitorsError { MonitorsError::Kind::NotSupported, {}, {}, why };
    }
    std::vector<EachMonitorCall> each_monitor_calls;
    WallpaperOutcome outcome = set_outcome();

    static WallpaperOutcome set_outcome()
    {
        WallpaperOutcome set;
        set.end = WallpaperEnd::Set;
        return set;
    }
};

}
