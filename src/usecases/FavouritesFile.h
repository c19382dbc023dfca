// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/json/Document.h"
#include "platform/store/Files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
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

    // The one way favourites files are changed, by the app and by the commands alike: under the
    // file's lock (store/FileLock.h) the file is read again, `change` is applied to what it holds
    // now, and the result is written atomically by `write` (write_file_atomic unless given). So a
    // change never undoes another process's change made since this one last read the file.
    // Returns the list as written, or why the write failed (the file is then as it was).
    using Write = std::function<Result<Ok, store::FileError>(std::filesystem::path const&, std::string)>;
    static Result<std::vector<std::int32_t>, store::FileError> update(
        std::filesystem::path const& file, std::function<void(std::vector<std::int32_t>&)> const& change,
        Write const& write = {});

    // A holder's own changes applied to the list on disk: `mine` is what the holder has, `base`
    // what it last read or wrote. What it added since (not in the disk list yet) is appended in its
    // order; what it removed since is removed once; everything else is the disk's.
    static void merge(std::vector<std::int32_t>& disk, std::span<std::int32_t const> base,
                      std::span<std::int32_t const> mine);

    // The compact JSON array the file holds: "[118,113,5]".
    static std::string text(std::span<std::int32_t const> ids);
};

}
