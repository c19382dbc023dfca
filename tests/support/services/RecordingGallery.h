// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/gallery/GalleryService.h"

#include <string>
#include <vector>

namespace lumora::services::testing {

// A gallery for tests: it keeps every save, in order, writes nothing and gives the set answer.
class RecordingGallery final : public GalleryService {
public:
    struct Save {
        gfx::TextureRef texture;
        std::string album;
        std::string file_name;
        std::vector<std::uint8_t> bytes = {}; // a file saved as it is (no texture)
    };

    PermissionAnswer save_image(gfx::TextureRef const& texture, std::string_view album,
                                std::string_view file_name) override
    {
        saves.push_back({ texture, std::string(album), std::string(file_name) });
        if (on_save)
            on_save();
        return answer;
    }

    PermissionAnswer save_file(std::span<std::uint8_t const> bytes, std::string_view album,
                               std::string_view file_name) override
    {
        saves.push_back({ nullptr, std::string(album), std::string(file_name), { bytes.begin(), bytes.end() } });
        if (on_save)
            on_save();
        return answer;
    }

    // With a folder, a granted save reports itself saved as folder/album/file name.
    std::optional<std::filesystem::path> last_saved() const override
    {
        if (folder.empty() || saves.empty() || answer != PermissionAnswer::Granted)
            return std::nullopt;
        return folder / saves.back().album / saves.back().file_name;
    }

    PermissionAnswer answer = PermissionAnswer::Granted;
    std::filesystem::path folder;
    std::vector<Save> saves;
    // Runs at each save, so a test can note the order of saves and other calls.
    std::function<void()> on_save;
};

}
