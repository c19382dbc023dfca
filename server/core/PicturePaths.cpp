/*
 * Builds the relative file paths and the request addresses of a collection's files from its name,
 * a set kind, a size and an id or keyword. A picture's path and address share the same helpers, so
 * they differ only in the leading slash and in how the blank is written. The functions only join
 * text: they touch no disk and check no input.
 */
#include "server/core/PicturePaths.h"

namespace lumora::server {

namespace {

std::string_view set_word(SetKind kind) { return kind == SetKind::Phone ? "Phone" : "Tablet"; }
std::string_view view_word(SetKind kind) { return kind == SetKind::Phone ? "Full" : "Wide"; }
// These spellings are part of both file paths and addresses, so a change here moves both.
std::string_view size_folder(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : "Orginal"; }
std::string_view size_word(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : ""; }

std::string collection_folder(std::string_view collection) { return std::string(collection) + "Photos"; }

// The caller chooses how the blank before the id is written: plain for a file, %20 for an address.
std::string picture_name(std::string_view collection, SetKind kind, PictureSize size, std::int32_t id,
                         std::string_view space)
{
    std::string name(collection);
    name += view_word(kind);
    name += size_word(size);
    name += space;
    name += '(';
    name += std::to_string(id);
    name += ").jpg";
    return name;
}

}

std::filesystem::path PicturePaths::picture_file(std::string_view collection, SetKind kind, PictureSize size,
                                                 std::int32_t id)
{
    std::string folder(set_word(kind));
    folder += size_folder(size);
    // Lumora, Phone, Thumbnail and 12 give WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall
    // (12).jpg.
    return std::filesystem::path("WallpaperPhotos") / collection_folder(collection) / folder
        / picture_name(collection, kind, size, id, " ");
}

std::filesystem::path PicturePaths::symbol_file(std::string_view collection, std::string_view keyword)
{
    // A slash in the keyword would add a folder level here, so the keyword has to satisfy
    // is_symbol_name first.
    return std::filesystem::path("wallpaperPhotos") / collection_folder(collection) / "Symbols"
        / (std::string(keyword) + ".jpg");
}

std::filesystem::path PicturePaths::all_photos_symbol(std::string_view collection)
{
    return symbol_file(collection, "All Photos");
}

std::string PicturePaths::picture_address(std::string_view collection, SetKind kind, PictureSize size,
                                          std::int32_t id)
{
    std::string address = "/WallpaperPhotos/" + collection_folder(collection) + "/";
    address += set_word(kind);
    address += size_folder(size);
    address += '/';
    address += picture_name(collection, kind, size, id, "%20");
    return address;
}

std::string PicturePaths::catalog_address(std::string_view collection, SetKind kind)
{
    return "/WallpaperPhotos/" + collection_folder(collection) + "/" + std::string(set_word(kind)) + ".json";
}

}
