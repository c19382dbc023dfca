#pragma once

#include "platform/core/Result.h"
#include "platform/services/WallpaperTarget.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lumora::services {

// The pictures handed to the desktop, kept in the app's data folder ("wallpapers/"): desktops read
// the file again at login, so it must stay. Each set writes a new file under a name the desktop
// has not seen last time ("background.png", then "background-2.png", ...; a desktop that is told
// the same name again may keep its old copy), then removes the older files of that target, so
// the newest file per target is the one kept.
class WallpaperFiles {
public:
    explicit WallpaperFiles(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    std::filesystem::path const& folder() const { return m_folder; }

    Result<std::filesystem::path, std::string> write(WallpaperTarget target, std::span<std::uint8_t const> png);

private:
    std::filesystem::path m_folder;
};

}
