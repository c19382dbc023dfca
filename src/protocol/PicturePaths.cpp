/*
 * Builds the names under which a collection's pictures, symbols and catalog are found, as relative
 * paths on disk and as addresses. Paths and addresses share the helpers for the collection folder,
 * the picture folder and the picture name, so a change to one of these words reaches both sides
 * together. Everything is worked out from the arguments: no state is kept and the disk is not
 * touched.
 */
#include "protocol/PicturePaths.h"

#include "platform/core/PercentEncoding.h"

namespace lumora::protocol {

namespace {

// The spelling "Orginal" is part of the folder names, as in "PhoneOrginal"; pictures stored under
// it are not found if the word changes here alone.
std::string_view size_folder(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : "Orginal"; }
std::string_view size_word(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : ""; }

std::string collection_folder(std::string_view collection) { return std::string(collection) + "Photos"; }

std::string picture_folder(Layout layout, PictureSize size)
{
    return std::string(set_word(layout)) + std::string(size_folder(size));
}

// The caller passes the space, since that is all that differs between disk and address: "Lumora",
// Phone, Thumbnail, 7 and "%20" give "LumoraFullSmall%20(7).jpg".
std::string picture_name(std::string_view collection, Layout layout, PictureSize size, std::int32_t id,
                         std::string_view space)
{
    std::string name(collection);
    name += view_word(layout);
    name += size_word(size);
    name += space;
    name += '(';
    name += std::to_string(id);
    name += ").jpg";
    return name;
}

std::string symbols_address(std::string_view collection)
{
    return "/wallpaperPhotos/" + collection_folder(collection) + "/Symbols/";
}

}

std::filesystem::path PicturePaths::picture_file(std::string_view collection, Layout layout, PictureSize size,
                                                 std::int32_t id)
{
    return std::filesystem::path("WallpaperPhotos") / collection_folder(collection) / picture_folder(layout, size)
        / picture_name(collection, layout, size, id, " ");
}

std::filesystem::path PicturePaths::symbol_file(std::string_view collection, std::string_view keyword)
{
    return std::filesystem::path("wallpaperPhotos") / collection_folder(collection) / "Symbols"
        / (std::string(keyword) + ".jpg");
}

std::filesystem::path PicturePaths::all_photos_symbol(std::string_view collection)
{
    return symbol_file(collection, all_photos_symbol_name);
}

std::string PicturePaths::picture_address(std::string_view collection, Layout layout, PictureSize size, std::int32_t id)
{
    return "/WallpaperPhotos/" + collection_folder(collection) + "/" + picture_folder(layout, size) + "/"
        + picture_name(collection, layout, size, id, "%20");
}

std::string PicturePaths::catalog_address(std::string_view collection, Layout layout)
{
    return "/WallpaperPhotos/" + collection_folder(collection) + "/" + std::string(set_word(layout)) + ".json";
}

std::string PicturePaths::symbol_address(std::string_view collection, std::string_view keyword)
{
    // Only the keyword is encoded; the collection goes in as it stands.
    return symbols_address(collection) + percent_encode_path_segment(keyword) + ".jpg";
}

std::string PicturePaths::all_photos_symbol_address(std::string_view collection)
{
    return symbol_address(collection, all_photos_symbol_name);
}

}
