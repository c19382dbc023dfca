// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <functional>
#include <string>

namespace lumora::server {

struct ImportOptions {
    std::filesystem::path root;
    std::filesystem::path db;
    std::string collection;
    std::filesystem::path manifest;
};

struct ImportSummary {
    std::size_t imported = 0;
    std::size_t skipped = 0;
    std::size_t originals_added = 0; // to identifiers already there (lines with a fifth field)
    std::int32_t first_id = 0;       // 0 when nothing was imported
    std::int32_t last_id = 0;
};

enum class ImportError { BadCollection, NoManifest, Store };

// Adds the pictures of a manifest (path,KeyA,KeyB,KeyC per line; a relative path is taken from
// the manifest's folder) to both sets of a collection: each picture is cropped to the phone and
// the tablet shape, scaled to their sizes, and written with its thumbnails; new identifiers
// follow the highest of either set, the same one in both. The source itself is kept as the
// identifier's original, byte for byte, its size in the store. A source over 100 megapixels or
// 16384 pixels on a side is refused before it is decoded, and nothing of it is kept.
// A line path,,,,ID gives an identifier already in both sets (a collection made before originals
// were kept) its original: only the original is written, the sets and keywords stay as they are,
// and an identifier that has one keeps it. A line that cannot be used (a missing, unreadable or
// too large picture, a wrong number of fields, a keyword with ";" or a control character) is
// reported with its line number and skipped. Keywords without a symbol get one.
Result<ImportSummary, ImportError> import_pictures(ImportOptions const& options,
                                                   std::function<void(std::string const&)> const& report);

int run_import(ImportOptions const& options);

}
