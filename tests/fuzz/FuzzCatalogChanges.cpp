// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A changes reply from the server over any text: what is taken as changes is in ascending order,
// writes back to the same changes, and brings a held catalog to one in order with every change in
// it, or is refused as not adding up.
#include "FuzzCheck.h"
#include "protocol/CatalogChanges.h"
#include "protocol/PicturePaths.h"

#include <algorithm>
#include <vector>

using namespace lumora;
using namespace lumora::protocol;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto changes = read_catalog_changes(fuzz::as_text(data, size), "Sea", Layout::Phone);
    if (!changes) {
        FUZZ_REQUIRE(!describe(changes.error()).empty());
        return 0;
    }
    CatalogChangesWriter writer(changes->tag, changes->count);
    for (Resimler const& r : changes->records) {
        FUZZ_REQUIRE(r.ID > 0);
        writer.add(r.ID, r.BegeniSayisi, r.KeyA, r.KeyB, r.KeyC);
    }
    auto again = read_catalog_changes(writer.take(), "Sea", Layout::Phone);
    FUZZ_REQUIRE(again.ok() && again->records == changes->records && again->tag == changes->tag
                 && again->count == changes->count);

    std::vector<Resimler> held;
    for (std::int32_t id : { 2, 5, 9 })
        held.emplace_back(id, "", "", 1, "a", "b", "c");
    auto applied = apply_catalog_changes(held, *changes);
    if (!applied)
        return 0;
    FUZZ_REQUIRE(static_cast<std::int64_t>(applied->size()) == changes->count);
    FUZZ_REQUIRE(std::is_sorted(applied->begin(), applied->end(),
                                [](Resimler const& a, Resimler const& b) { return a.ID < b.ID; }));
    for (Resimler const& r : changes->records)
        FUZZ_REQUIRE(std::find(applied->begin(), applied->end(), r) != applied->end());
    return 0;
}
