// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/json/Value.h"
#include "platform/json/Writer.h"
#include "protocol/Resimler.h"

#include <span>
#include <string>
#include <string_view>

namespace lumora::protocol {

// Why an element is not a picture record: the kind, and the member it is about (none for
// NotAnObject). describe() words it for the log ("\"ID\" is missing").
struct RecordError {
    enum class Kind { NotAnObject, Missing, NotInt32, NotPositive };
    Kind kind = Kind::NotAnObject;
    std::string member;

    bool operator==(RecordError const&) const = default;
};
std::string describe(RecordError const& error);

// One catalog element read as a picture record: an object holding the seven members (any order,
// others ignored), none null, "ID" and "BegeniSayisi" JSON integers within int32, the five texts
// by their text form, and a positive identifier.
Result<Resimler, RecordError> read_catalog_record(json::Value element);
// Whether a problem of read_catalog_record costs only its own element: an identifier that is an
// integer but not positive is one bad row, skipped with a log line; every other problem stops the
// reading of the catalog.
bool skips_only_its_element(RecordError const& problem);

// Writes a catalog: a JSON array of one object per record, the members in the record's field
// order, integers unquoted, compact, texts by the system's own writer rule.
class CatalogWriter {
public:
    CatalogWriter() { m_writer.begin_array(); }

    CatalogWriter& add(std::int32_t id, std::string_view small_url, std::string_view full_url, std::int32_t likes,
                       std::string_view key_a, std::string_view key_b, std::string_view key_c);
    CatalogWriter& add(Resimler const& record);

    // The finished text; the writer is spent afterwards.
    std::string take();

private:
    json::Writer m_writer;
};

std::string write_catalog(std::span<Resimler const> records);

}
