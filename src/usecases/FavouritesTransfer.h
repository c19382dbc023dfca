// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/FavouriteList.h"
#include "platform/core/Result.h"
#include "platform/core/SystemError.h"
#include "platform/store/Files.h"
#include "protocol/Layout.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Favourites that travel between machines: a small JSON document naming the collection, the
// layout's picture set and the identifiers, in the favourites' order:
//   {"collection":"Lumora","set":"Phone","identifiers":[12,5,40]}
// Reading refuses anything else, saying what is wrong, so an import of a wrong file changes nothing.
struct FavouritesExport {
    std::string collection;
    protocol::Layout set = protocol::Layout::Phone;
    std::vector<std::int32_t> identifiers;
};

// Why a text is not a favourites document: the kind, with the parser's message (NotJson) or the
// bad identifier's place and text (BadIdentifier). describe() words it: "not a favourites file: ...".
struct FavouritesFileError {
    enum class Kind { NotJson, NotAnObject, NoCollection, NoSet, NoIdentifiers, BadIdentifier };
    Kind kind = Kind::NotJson;
    std::string cause;
    std::size_t index = 0;
};
std::string describe(FavouritesFileError const& error);

std::string write_favourites_export(FavouritesExport const& document);
Result<FavouritesExport, FavouritesFileError> read_favourites_export(std::string_view text);

// The most a favourites file or document may have: some million identifiers.
inline constexpr std::uint64_t max_favourites_file_bytes = std::uint64_t { 16 } << 20;

// Where an export may go, and whether it may replace a file there.
struct ExportPlace {
    bool replace = false;                           // --force, or the panel's second press
    std::vector<std::filesystem::path> own_folders; // the app's data and cache folders: never written into
};
// Why an export was refused: the kind, the file, the folder it is about (the missing one, or the
// app's own) and the system's errno where a call failed. Exists is the one a user may override.
// Worded by describe().
struct ExportRefusal {
    enum class Kind {
        NamesAFolder,
        NoFolder,
        InOwnFolder,
        NotARegularFile,
        HardLinked,
        Exists,
        NotLookedAt,
        NotWritten
    };
    Kind kind = Kind::NotWritten;
    std::filesystem::path file;
    std::filesystem::path folder; // NoFolder, InOwnFolder
    SystemError system;           // NotLookedAt, NotWritten

    // The only reason is a file there to replace.
    bool exists() const { return kind == Kind::Exists; }
};
// "/tmp/f.json exists already", "/tmp/f.json is in the app's own folder ...", ...
std::string describe(ExportRefusal const& refusal);
// Writes the export document to `file` without destroying anything: the folder must exist; what is
// there must be a regular file with no other names (no link, FIFO, device or folder), and is
// replaced only when `replace` is set, keeping its permissions; nothing goes into the app's own
// folders. The file is written whole or not at all.
Result<Ok, ExportRefusal> write_favourites_export_file(std::filesystem::path const& file, std::string_view text,
                                                       ExportPlace const& place);

// What an import did: identifiers added, already there, and left out because the collection's
// catalog does not hold them.
struct FavouritesMerge {
    int added = 0;
    int already_there = 0;
    int not_in_catalog = 0;

    // "Imported 3 favourites (1 already there, 2 not in this collection)".
    std::string summary() const;
};

// Appends the incoming identifiers that are in the catalog and not yet favourites, in their
// order; the favourites already there keep their order. A repeated incoming identifier counts once.
FavouritesMerge merge_favourites(FavouriteList& favourites, std::span<std::int32_t const> incoming,
                                 std::function<bool(std::int32_t)> const& in_catalog);

// The name of the layout's favourites file in the data folder ("Favori.json", "FavoriYatay.json"),
// and its path there.
constexpr char const* favourites_file_name(protocol::Layout layout)
{
    return layout == protocol::Layout::Phone ? "Favori.json" : "FavoriYatay.json";
}
std::filesystem::path favourites_file(std::filesystem::path const& data_folder, protocol::Layout layout);

// The identifiers of a favourites file, read as the app reads it at start: a missing file is an
// empty list, and so is one that is not a JSON array, after it was moved aside byte for byte.
std::vector<std::int32_t> read_favourites_file(std::filesystem::path const& file);
// The favourites as the app writes them: a compact JSON array, replaced atomically.
Result<Ok, store::FileError> write_favourites_file(std::filesystem::path const& file,
                                                   std::span<std::int32_t const> ids);

}
