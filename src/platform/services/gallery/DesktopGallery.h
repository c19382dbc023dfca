// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/RenderTargets.h"
#include "platform/services/gallery/GalleryService.h"
#include "platform/services/overlays/NoticeBoard.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace lumora::services {

// The gallery on a desktop: the user's pictures folder (XDG_PICTURES_DIR) with one folder per
// album. ".png" is written as PNG, ".jpg" and ".jpeg" (any letter case) as JPEG of quality 92;
// a file already there is never replaced (a taken name gets "-2", "-3", ...). The answer is
// Granted when the file is there and Denied when it could not be written (with a log line and a
// notice saying why).
class DesktopGallery final : public GalleryService {
public:
    static constexpr int jpeg_quality = 92;
    using FolderSource = std::function<std::filesystem::path()>;

    DesktopGallery(gfx::RenderTargets& targets, NoticeBoard& notices, FolderSource pictures_folder);

    PermissionAnswer save_image(gfx::TextureRef const& texture, std::string_view album,
                                std::string_view file_name) override;

    PermissionAnswer save_file(std::span<std::uint8_t const> bytes, std::string_view album,
                               std::string_view file_name) override;
    std::optional<std::filesystem::path> last_saved() const override { return m_last_saved; }

private:
    PermissionAnswer refuse(std::string const& why);

    gfx::RenderTargets& m_targets;
    NoticeBoard& m_notices;
    FolderSource m_pictures_folder;
    std::optional<std::filesystem::path> m_last_saved;
};

}
