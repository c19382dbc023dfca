// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The favourites export document over any text: what is read writes back to a document that reads
// as the same favourites, and writing is stable from then on.
#include "FuzzCheck.h"
#include "usecases/FavouritesTransfer.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto document = read_favourites_export(fuzz::as_text(data, size));
    if (!document) {
        FUZZ_REQUIRE(describe(document.error()).starts_with("not a favourites file: "));
        return 0;
    }
    FUZZ_REQUIRE(!document->collection.empty());
    for (std::int32_t id : document->identifiers)
        FUZZ_REQUIRE(id > 0);
    std::string const written = write_favourites_export(*document);
    auto again = read_favourites_export(written);
    FUZZ_REQUIRE(again.ok());
    FUZZ_REQUIRE(again->collection == document->collection && again->set == document->set
                 && again->identifiers == document->identifiers);
    FUZZ_REQUIRE(write_favourites_export(*again) == written);
    return 0;
}
