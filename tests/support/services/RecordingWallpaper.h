#pragma once

#include "platform/services/wallpaper/WallpaperService.h"

#include <vector>

namespace lumora::services::testing {

// A wallpaper service for tests: it keeps every call, in order, and sets nothing.
class RecordingWallpaper final : public WallpaperService {
public:
    struct Call {
        bool chooser = false;
        gfx::TextureRef texture;
        bool cropped = false;
        std::optional<CropHint> crop;
        bool allow_backup = false;
        WallpaperTarget target = WallpaperTarget::Unspecified;
    };

    void set(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
             WallpaperTarget target) override
    {
        calls.push_back({ false, texture, false, crop, allow_backup, target });
    }
    void set_cropped(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                     WallpaperTarget target) override
    {
        calls.push_back({ false, texture, true, crop, allow_backup, target });
    }
    void open_chooser(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                      WallpaperTarget target) override
    {
        calls.push_back({ true, texture, false, crop, allow_backup, target });
    }

    std::vector<Call> calls;
};

}
