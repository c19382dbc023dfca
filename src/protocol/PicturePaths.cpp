// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/PicturePaths.h"

#include "platform/core/PercentEncoding.h"

namespace lumora::protocol {

namespace {

// Builds the disk paths and addresses of a collection's pictures, symbols and catalogs, and reads
// a split path back into what it names. Both directions use the same constants and name helpers,
// so a changed folder word moves writer and reader together. Disk paths and addresses differ in
// how they spell spaces and in the percent-encoding of keywords. Nothing here keeps state or
// touches the disk.
constexpr std::string_view pictures_root = "WallpaperPhotos";
constexpr std::string_view symbols_root = "wallpaperPhotos";
constexpr std::string_view collection_suffix = "Photos";
constexpr std::string_view symbols_folder = "Symbols";
// read() finds a folder by building the name for each entry of these two arrays, so a layout or
// size left out would still be written but not recognised.
constexpr Layout layouts[] { Layout::Phone, Layout::Tablet };
constexpr PictureSize sizes[] { PictureSize::Thumbnail, PictureSize::Full };

std::string_view size_folder(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : "Orginal"; }
// Full size has a folder word but adds none to the file name: "LumoraFull (7).jpg" lies in
// "PhoneOrginal", "LumoraFullSmall (7).jpg" in "PhoneSmall".
std::string_view size_word(PictureSize size) { return size == PictureSize::Thumbnail ? "Small" : ""; }

std::string collection_folder(std::string_view collection)
{
    return std::string(collection) + std::string(collection_suffix);
}

// "LumoraPhotos" gives "Lumora"; a folder of another name (or a hidden one) gives none.
std::optional<std::string> collection_of(std::string_view folder)
{
    // The folder must be longer than the suffix, so a bare "Photos" gives none instead of an empty
    // collection.
    if (folder.size() <= collection_suffix.size() || !folder.ends_with(collection_suffix) || folder.front() == '.')
        return std::nullopt;
    return std::string(folder.substr(0, folder.size() - collection_suffix.size()));
}

std::string picture_folder(Layout layout, PictureSize size)
{
    return std::string(set_word(layout)) + std::string(size_folder(size));
}

// The caller chooses the spelling of the space: " " for a disk path, "%20" for an address.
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
    return "/" + std::string(symbols_root) + "/" + collection_folder(collection) + "/" + std::string(symbols_folder)
        + "/";
}

std::string catalog_name(Layout layout) { return std::string(set_word(layout)) + ".json"; }

}

std::filesystem::path PicturePaths::picture_file(std::string_view collection, Layout layout, PictureSize size,
                                                 std::int32_t id)
{
    return std::filesystem::path(pictures_root) / collection_folder(collection) / picture_folder(layout, size)
        / picture_name(collection, layout, size, id, " ");
}

std::filesystem::path PicturePaths::symbol_file(std::string_view collection, std::string_view keyword)
{
    // The keyword is joined as it stands, so it has to satisfy is_symbol_name first: a "/" in it
    // would add a folder level.
    return std::filesystem::path(symbols_root) / collection_folder(collection) / symbols_folder
        / (std::string(keyword) + ".jpg");
}

std::filesystem::path PicturePaths::all_photos_symbol(std::string_view collection)
{
    return symbol_file(collection, all_photos_symbol_name);
}

std::string PicturePaths::picture_address(std::string_view collection, Layout layout, PictureSize size, std::int32_t id)
{
    // Only the space is encoded here; the collection goes in unchanged, which suits words of ASCII
    // letters and digits.
    return "/" + std::string(pictures_root) + "/" + collection_folder(collection) + "/" + picture_folder(layout, size)
        + "/" + picture_name(collection, layout, size, id, "%20");
}

std::string PicturePaths::catalog_address(std::string_view collection, Layout layout)
{
    return "/" + std::string(pictures_root) + "/" + collection_folder(collection) + "/" + catalog_name(layout);
}

std::string PicturePaths::symbol_address(std::string_view collection, std::string_view keyword)
{
    return symbols_address(collection) + percent_encode_path_segment(keyword) + ".jpg";
}

std::string PicturePaths::all_photos_symbol_address(std::string_view collection)
{
    return symbol_address(collection, all_photos_symbol_name);
}

std::optional<PicturePaths::Named> PicturePaths::read(std::span<std::string const> segments)
{
    using Kind = Named::Kind;
    // This file lies directly below the root as a single segment, so it is matched before the
    // length check that would turn it away.
    if (segments.size() == 1 && segments[0] == other_apps_file().string())
        return Named { Kind::OtherApps, {}, Layout::Phone, PictureSize::Full, segments[0] };
    // The shortest form left is a catalog with three segments; this also makes reading segments[1]
    // and segments[2] valid below.
    if (segments.size() < 3)
        return std::nullopt;
    auto collection = collection_of(segments[1]);
    if (!collection)
        return std::nullopt;
    // The two roots differ only in the case of the "w" and the comparison is exact, so a catalog
    // or picture is not found under the symbols root.
    if (segments[0] == pictures_root && segments.size() == 3) {
        for (Layout layout : layouts) {
            if (segments[2] == catalog_name(layout))
                return Named { Kind::Catalog, *collection, layout, PictureSize::Full, {} };
        }
    }
    if (segments[0] == pictures_root && segments.size() == 4) {
        for (Layout layout : layouts) {
            for (PictureSize size : sizes) {
                if (segments[2] == picture_folder(layout, size))
                    return Named { Kind::Picture, *collection, layout, size, segments[3] };
            }
        }
    }
    // A symbol has neither layout nor size; the two values given here only fill the fields.
    if (segments[0] == symbols_root && segments.size() == 4 && segments[2] == symbols_folder)
        return Named { Kind::Symbol, *collection, Layout::Phone, PictureSize::Full, segments[3] };
    return std::nullopt;
}

}
