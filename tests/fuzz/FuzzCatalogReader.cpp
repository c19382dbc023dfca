// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The one-pass catalog reader over any text: it must read exactly what the document reader reads
// (the same outcome, records, stopping element and words).
#include "FuzzCheck.h"
#include "protocol/CatalogReader.h"

#include <string>
#include <vector>

using namespace lumora;

namespace {

bool same(Resimler const& a, Resimler const& b)
{
    return a.ID == b.ID && a.KucukUrl == b.KucukUrl && a.OrjinalUrl == b.OrjinalUrl && a.BegeniSayisi == b.BegeniSayisi
        && a.KeyA == b.KeyA && a.KeyB == b.KeyB && a.KeyC == b.KeyC;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static protocol::CatalogReader reader; // kept, as the app keeps it
    std::string const text(fuzz::as_text(data, size));
    std::string ours_text = text;
    std::vector<Resimler> ours, theirs;
    auto a = reader.read(ours_text, ours);
    auto b = protocol::read_catalog_by_document(text, theirs);
    FUZZ_REQUIRE(ours_text == text);
    FUZZ_REQUIRE(a.outcome == b.outcome);
    FUZZ_REQUIRE(a.outcome != protocol::CatalogReader::Outcome::NotJson || a.parse_error == b.parse_error);
    FUZZ_REQUIRE(a.stopped == b.stopped && a.stopped_at == b.stopped_at && a.problem == b.problem);
    FUZZ_REQUIRE(ours.size() == theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        FUZZ_REQUIRE(same(ours[i], theirs[i]));
    return 0;
}
