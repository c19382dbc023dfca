// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/CatalogRecords.h"

#include <optional>

namespace lumora::protocol {

namespace {

using Kind = RecordError::Kind;

// Each reader gives the problem with its member, none when the member was read.
std::optional<RecordError> read_integer(json::Value element, char const* name, std::int32_t& out)
{
    auto member = element.member(name);
    // A JSON null counts as missing, the same as an absent member.
    if (!member || member->is_null())
        return RecordError { Kind::Missing, name };
    auto value = member->int32();
    // Both tests are needed for a full answer: the value must be written as an integer and must
    // fit in int32. out is left untouched on failure.
    if (!member->is_integer() || !value)
        return RecordError { Kind::NotInt32, name };
    out = *value;
    return std::nullopt;
}

std::optional<RecordError> read_text(json::Value element, char const* name, std::string& out)
{
    auto member = element.member(name);
    if (!member || member->is_null())
        return RecordError { Kind::Missing, name };
    // The kind is not tested, so a value that is not a string is taken in the text form the
    // document gives it.
    out = member->text_form();
    return std::nullopt;
}

}

std::string describe(RecordError const& error)
{
    std::string const member = "\"" + error.member + "\"";
    switch (error.kind) {
    case Kind::NotAnObject: return "not an object";
    case Kind::Missing: return member + " is missing";
    case Kind::NotInt32: return member + " is not an integer within int32";
    // Leaves the switch for the shared return below, so the function ends in a return for any
    // kind.
    case Kind::NotPositive: break;
    }
    return member + " is not positive";
}

Result<Resimler, RecordError> read_catalog_record(json::Value element)
{
    if (!element.is_object())
        return RecordError { Kind::NotAnObject, {} };
    Resimler r;
    // The braced list runs all seven reads, left to right, before the loop looks at the first
    // result. The problem reported is the earliest in this order: with both "ID" and "KeyA"
    // missing, the error names "ID".
    for (std::optional<RecordError> problem :
         { read_integer(element, "ID", r.ID), read_text(element, "KucukUrl", r.KucukUrl),
           read_text(element, "OrjinalUrl", r.OrjinalUrl), read_integer(element, "BegeniSayisi", r.BegeniSayisi),
           read_text(element, "KeyA", r.KeyA), read_text(element, "KeyB", r.KeyB),
           read_text(element, "KeyC", r.KeyC) }) {
        if (problem)
            return *problem;
    }
    // Identifiers are positive: 0 could never be a favourite, and builders treat it as none.
    if (r.ID <= 0)
        return RecordError { Kind::NotPositive, "ID" };
    return r;
}

// The member names must match those read_catalog_record looks up, since it treats an absent one as
// an error.
CatalogWriter& CatalogWriter::add(std::int32_t id, std::string_view small_url, std::string_view full_url,
                                  std::int32_t likes, std::string_view key_a, std::string_view key_b,
                                  std::string_view key_c)
{
    m_writer.begin_object();
    m_writer.key("ID").integer(id);
    m_writer.key("KucukUrl").string(small_url);
    m_writer.key("OrjinalUrl").string(full_url);
    m_writer.key("BegeniSayisi").integer(likes);
    m_writer.key("KeyA").string(key_a);
    m_writer.key("KeyB").string(key_b);
    m_writer.key("KeyC").string(key_c);
    m_writer.end_object();
    return *this;
}

// Goes through the other overload, so both write the same members in the same order.
CatalogWriter& CatalogWriter::add(Resimler const& r)
{
    return add(r.ID, r.KucukUrl, r.OrjinalUrl, r.BegeniSayisi, r.KeyA, r.KeyB, r.KeyC);
}

// Ends the array before handing over the text, so it must come after the last add.
std::string CatalogWriter::take()
{
    m_writer.end_array();
    return m_writer.take();
}

// Elements come out in the order of the span; an empty span gives an empty array.
std::string write_catalog(std::span<Resimler const> records)
{
    CatalogWriter writer;
    for (Resimler const& r : records)
        writer.add(r);
    return writer.take();
}

// read_catalog_record tests the sign of the identifier last, so this kind means that every member
// was read. read_catalog_by_document then leaves out that one element and goes on, where another
// problem stops it.
bool skips_only_its_element(RecordError const& problem) { return problem.kind == RecordError::Kind::NotPositive; }

}
