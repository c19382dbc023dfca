#pragma once

#include "usecases/FavouriteList.h"
#include "platform/core/Result.h"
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
