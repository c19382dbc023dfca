// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"
#include "platform/services/PermissionAnswer.h"

#include <filesystem>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumora::services {

// Saves pictures where the user keeps them. The file name's ending chooses the encoding (".png",
// ".jpg" or ".jpeg" in any letter case); the answer says whether the picture could be written.
class GalleryService {
public:
    virtual ~GalleryService() = default;
    virtual PermissionAnswer save_image(gfx::TextureRef const& texture, std::string_view album,
                                        std::string_view file_name)
        = 0;
    // Saves a picture file as it is (the original of a picture, JPEG or PNG, which the name's ending
    // matches), so nothing of it is lost to a second encoding.
    virtual PermissionAnswer save_file(std::span<std::uint8_t const> bytes, std::string_view album,
                                       std::string_view file_name)
        = 0;
    // Where the last picture that was saved went, when the gallery knows it.
    virtual std::optional<std::filesystem::path> last_saved() const { return std::nullopt; }
};

}
