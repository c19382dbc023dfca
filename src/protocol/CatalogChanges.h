// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/json/Writer.h"
#include "protocol/Layout.h"
#include "protocol/Resimler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::protocol {

// A client that holds a catalog asks for what changed since: a GET of the catalog's own path
// with the query "since=" and the entity tag of the catalog it holds, percent-encoded
// (".../Phone.json?since=%22c1f-...%22"). The server answers either
//  - the changes: a JSON object {"tag":T,"count":N,"changes":[...]}, where "changes" holds, in
//    ascending "ID", every record written since the held catalog (changed or added) as a catalog
//    element less its two addresses ("ID", "BegeniSayisi", "KeyA", "KeyB", "KeyC"): the server
//    writes those from the identifier (PicturePaths::picture_address), and so does the client. T
//    is the tag of the whole catalog they bring the held one to and N its number of elements; no
//    ETag of its own; or
//  - the whole catalog, exactly as to the plain path (a JSON array, its tag in ETag), when it
//    cannot tell the changes: an unknown or pruned tag, or more changes than are worth sending.
// A server that does not know the query answers the whole catalog too.
namespace catalog_changes {
inline constexpr std::string_view parameter = "since";
}

// "since=" and the tag, percent-encoded.
std::string catalog_changes_query(std::string_view held_tag);
// The tag a query asks the changes since, when it is such a query (its only parameter "since").
std::optional<std::string> held_tag_of_query(std::string_view query);

struct CatalogChanges {
    std::string tag;
    std::int64_t count = 0;
    std::vector<Resimler> records; // ascending ID
};

// Writes a changes reply, the records added in ascending identifier.
class CatalogChangesWriter {
public:
    CatalogChangesWriter(std::string_view tag, std::int64_t count);
    CatalogChangesWriter& add(std::int32_t id, std::int32_t likes, std::string_view key_a, std::string_view key_b,
                              std::string_view key_c);
    // The finished text; the writer is spent afterwards.
    std::string take();

private:
    json::Writer m_writer;
};

// Why changes could not be read or applied. Worded by describe().
struct ChangesError {
    enum class Kind {
        NotJson,           // cause: the parser's words
        NotAnObject,       // the reply
        MissingMember,     // "tag", "count" or "changes"
        ChangeNotAnObject, // index
        ChangeLacksMember, // index
        ChangeOutOfOrder,  // index
        HeldOutOfOrder,    // the held catalog
        CountDiffers,      // pictures against expected
        KeptCopyNotWhole,  // the kept copy could not be read as a whole catalog
    };
    Kind kind = Kind::NotJson;
    std::string cause;
    std::size_t index = 0;
    std::int64_t pictures = 0;
    std::int64_t expected = 0;
};
// "not JSON (...)", "change 3 is out of order", "the changes give 9 pictures where the catalog
// has 10", ...
std::string describe(ChangesError const& error);

// A reply's text read as the changes of the catalog of that collection and layout (whose
// addresses the records get); an error that says what is wrong ("not JSON", a bad record, ...).
// Any reply text that is not a JSON object is no changes reply (a whole catalog is an array).
Result<CatalogChanges, ChangesError> read_catalog_changes(std::string_view text, std::string_view collection,
                                                          Layout layout);

// The held records (a whole catalog, ascending ID) brought up to date by changes: each changed
// record replaces the held one of its ID or is put in its place in the order. An error when
// anything does not add up: held records out of order, changes out of order or repeated, or a
// result whose count is not the reply's. `held` is left as it was then.
Result<std::vector<Resimler>, ChangesError> apply_catalog_changes(std::vector<Resimler> held,
                                                                  CatalogChanges const& changes);

}
