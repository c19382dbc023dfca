// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Image.h"
#include "platform/store/Files.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::store {

// The app's own files, looked up by a name without extension ("Data/Favori",
// "Images/Yukleniyor") under the assets folder. A name is a relative path inside that folder:
// an absolute name or one with a ".." part is refused as not found.
class Resources {
public:
    explicit Resources(std::filesystem::path assets_dir);

    // "Data/Favori" -> Data/Favori.json, else Data/Favori.txt, else Data/Favori.
    Result<std::string, FileError> text(std::string_view name) const;
    // "Images/Yukleniyor" -> .png, else .jpg, decoded; a picture that does not decode is
    // ReadFailed (and logged).
    Result<gfx::Image, FileError> picture(std::string_view name) const;
    // The first existing file among name.json, name.txt, name.png, name.jpg and name itself.
    std::optional<std::filesystem::path> find(std::string_view name) const;

    std::filesystem::path const& folder() const { return m_folder; }

    // $LUMORA_ASSETS when it is set and not empty (an explicit choice wins); else the folder
    // "assets" beside the running program (/proc/self/exe), where the build copies it; else the
    // installed resources (share/lumora, found from the program's bin folder); else "assets" in
    // the current folder.
    static std::filesystem::path default_assets_dir();

private:
    std::optional<std::filesystem::path> find_with(std::string_view name,
                                                   std::span<char const* const> extensions) const;

    std::filesystem::path m_folder;
};

}
