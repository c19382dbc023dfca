#pragma once

#include "platform/json/Document.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lumora {

// A layout's favourites as read from its file: the parsed list and the identifiers in it.
struct FavouritesFile {
    std::shared_ptr<json::Document> document;
    std::vector<std::int32_t> ids;

    // Reads the favourites file, or `kept` in its place (a list the disk refused earlier in the
    // run, newer than the file). Each element's text form is read as a decimal number, so "57" and
    // 57 give the same identifier; an element that is not one is skipped with a log line and the
    // others are kept. A file that cannot be read or is not a JSON array is moved aside byte for
    // byte before anything can write the favourites again, so a user's favourites are never
    // silently erased; then, as for a missing file, there is no list.
    static std::optional<FavouritesFile> read(std::filesystem::path const& file,
                                              std::optional<std::string_view> kept = {});
};

}
