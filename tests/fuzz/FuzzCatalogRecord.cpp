// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The catalog record reader over any JSON text: what it takes as records is written as a catalog
// and read back to the same records.
#include "FuzzCheck.h"
#include "platform/json/Document.h"
#include "protocol/CatalogRecords.h"

#include <vector>

using namespace lumora;

namespace {

// Compares seven fields one by one, so a value that changes between the first reading and the
// second fails the check.
bool same(Resimler const& a, Resimler const& b)
{
    return a.ID == b.ID && a.KucukUrl == b.KucukUrl && a.OrjinalUrl == b.OrjinalUrl && a.BegeniSayisi == b.BegeniSayisi
        && a.KeyA == b.KeyA && a.KeyB == b.KeyB && a.KeyC == b.KeyC;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto document = json::Document::parse(fuzz::as_text(data, size),
                                          { .max_bytes = 1 << 20, .max_depth = 64, .max_nodes = 1 << 16 });
    if (!document || !document->root().is_array())
        return 0;
    std::vector<Resimler> records;
    json::Value const list = document->root();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto record = protocol::read_catalog_record(list.at(i));
        // A refused element only has to explain itself. It is then skipped, so positions in
        // records can fall behind those in list: if element 0 is refused, element 1 becomes
        // records[0].
        if (!record) {
            FUZZ_REQUIRE(!protocol::describe(record.error()).empty());
            continue;
        }
        FUZZ_REQUIRE(record->ID > 0);
        records.push_back(std::move(*record));
    }

    std::string const catalog = protocol::write_catalog(records);
    // Eight times the bytes and sixteen times the nodes of the first parse, because the written
    // catalog can be larger than the input and a refusal here aborts.
    auto again = json::Document::parse(catalog, { .max_bytes = 8 << 20, .max_depth = 64, .max_nodes = 1 << 20 });
    FUZZ_REQUIRE(again.ok() && again->root().is_array());
    // Equal sizes keep at(i) in range below; with no records taken, the catalog must still be an
    // empty array.
    FUZZ_REQUIRE(again->root().size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto back = protocol::read_catalog_record(again->root().at(i));
        FUZZ_REQUIRE(back.ok());
        FUZZ_REQUIRE(same(*back, records[i]));
    }
    return 0;
}
