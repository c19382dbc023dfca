// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/OriginalRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::server {

// Where an identifier's original lies below the root: "WallpaperPhotos/LumoraPhotos/Originals/7.jpg"
// (".png" for a PNG). No static route serves this folder; the server answers it by identifier.
inline std::filesystem::path original_file(std::string_view collection, std::int32_t id, OriginalFormat format)
{
    return std::filesystem::path("WallpaperPhotos") / (std::string(collection) + "Photos") / "Originals"
        / (std::to_string(id) + (format == OriginalFormat::Png ? ".png" : ".jpg"));
}

}
