// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Layout.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::protocol {

enum class PictureSize { Thumbnail, Full };

// Where the files of a collection live on the catalog server, for the server that lays them out
// and the app that asks for them. Picture folders begin with "WallpaperPhotos", the symbols with
// "wallpaperPhotos" (lower-case w). File names hold a space ("LumoraFull (7).jpg") that an
// address carries as "%20". Addresses begin with "/" and are joined to the server address.
class PicturePaths {
public:
    // Relative to the static root, with the space unencoded: what lies on disk.
    static std::filesystem::path picture_file(std::string_view collection, Layout layout, PictureSize size,
                                              std::int32_t id);
    static std::filesystem::path symbol_file(std::string_view collection, std::string_view keyword);
    static std::filesystem::path all_photos_symbol(std::string_view collection);
    static std::filesystem::path other_apps_file() { return "OtherGames.txt"; }

    // "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(7).jpg" and its full-size kin.
    static std::string picture_address(std::string_view collection, Layout layout, PictureSize size, std::int32_t id);
    // "/WallpaperPhotos/LumoraPhotos/Phone.json".
    static std::string catalog_address(std::string_view collection, Layout layout);
    // "/wallpaperPhotos/LumoraPhotos/Symbols/New%20York.jpg": the keyword encoded as one segment,
    // so it can never leave the folder.
    static std::string symbol_address(std::string_view collection, std::string_view keyword);
    // The all-pictures symbol, "All%20Photos.jpg": the all-pictures tile's and every tile's fallback.
    static std::string all_photos_symbol_address(std::string_view collection);
    static std::string other_apps_address() { return "/OtherGames.txt"; }

    // What a path below the static root names, read by the same table that writes the paths above:
    // the server recognises its folders here rather than by names of its own.
    struct Named {
        enum class Kind { Picture, Symbol, Catalog, OtherApps };
        Kind kind = Kind::OtherApps;
        std::string collection;               // "Lumora"; empty for OtherApps
        Layout layout = Layout::Phone;        // Picture, Catalog
        PictureSize size = PictureSize::Full; // Picture
        std::string file;                     // the last segment: a picture's or a symbol's file name
    };
    // The decoded segments of a path ("WallpaperPhotos", "LumoraPhotos", "PhoneSmall", "...jpg");
    // none when the path is none of these. The file names themselves are not checked.
    static std::optional<Named> read(std::span<std::string const> segments);
};

// The name of the all-pictures symbol (without ".jpg").
inline constexpr std::string_view all_photos_symbol_name = "All Photos";

}
