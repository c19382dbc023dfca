#pragma once

#include "server/store/PictureSet.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::server {

enum class PictureSize { Thumbnail, Full };

// Where the files of a collection live below the static root. The folder names are the ones
// the app builds its addresses from; file names hold a space ("LumoraFull (7).jpg"), which an
// address carries as "%20". Picture folders begin with "WallpaperPhotos", the symbols with
// "wallpaperPhotos" (lower-case w).
class PicturePaths {
public:
    // Relative to the static root, with the space unencoded: what lies on disk.
    static std::filesystem::path picture_file(std::string_view collection, SetKind kind, PictureSize size,
                                              std::int32_t id);
    static std::filesystem::path symbol_file(std::string_view collection, std::string_view keyword);
    static std::filesystem::path all_photos_symbol(std::string_view collection);
    static std::filesystem::path other_apps_file() { return "OtherGames.txt"; }

    // The address path of a picture, as the catalog lists it ("/WallpaperPhotos/.../LumoraFull%20(7).jpg").
    static std::string picture_address(std::string_view collection, SetKind kind, PictureSize size, std::int32_t id);

    // The address path of a set's catalog file.
    static std::string catalog_address(std::string_view collection, SetKind kind);
};

}
