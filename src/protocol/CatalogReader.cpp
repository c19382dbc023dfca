// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/CatalogReader.h"

#include "protocol/CatalogRecords.h"

#include <simdjson.h>

#include <limits>

namespace lumora::protocol {

namespace dom = simdjson::dom;

struct CatalogReader::Parser {
    dom::parser parser;
};

namespace {

// The members of a record, in the record's field order; each has its bit in a mask of those seen.
enum Member { Id, Small, Full, Likes, KeyA, KeyB, KeyC, MemberCount };

int member_of(std::string_view key)
{
    static constexpr std::string_view names[MemberCount]
        = { "ID", "KucukUrl", "OrjinalUrl", "BegeniSayisi", "KeyA", "KeyB", "KeyC" };
    for (int i = 0; i < MemberCount; ++i) {
        if (key == names[i])
            return i;
    }
    return -1;
}

// An integer literal within int32. (A number written with a fraction or an exponent, or beyond
// int64, is left to the general reader, which words the error.)
bool read_int32(dom::element value, std::int32_t& out)
{
    std::int64_t wide = 0;
    if (value.type() != dom::element_type::INT64 || value.get_int64().get(wide)
        || wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(wide);
    return true;
}

// A text member that is a string, or true or false (their text form). A number would be read as
// written, which the parsed value no longer has: the general reader reads that one.
bool read_text(dom::element value, std::string& out)
{
    switch (value.type()) {
    case dom::element_type::STRING: {
        std::string_view text;
        if (value.get_string().get(text))
            return false;
        out.assign(text);
        return true;
    }
    case dom::element_type::BOOL: out = value.get_bool().value_unsafe() ? "true" : "false"; return true;
    default: return false; // null (missing), a number, an array or an object
    }
}

bool read_record(dom::element element, Resimler& r, std::size_t& nodes)
{
    dom::object object;
    if (element.get_object().get(object))
        return false;
    // The element and each member are nodes of the document reader's tree: its bound holds here.
    nodes += 1 + object.size();
    if (nodes > json::ParseLimits {}.max_nodes)
        return false;
    unsigned seen = 0;
    for (dom::key_value_pair field : object) {
        int const member = member_of(field.key);
        if (member < 0) {
            // A member no record has, of a kind the general reader would take as it is.
            auto type = field.value.type();
            if (type == dom::element_type::ARRAY || type == dom::element_type::OBJECT)
                return false;
            continue;
        }
        unsigned const bit = 1u << member;
        if (seen & bit)
            return false; // which of two the general reader takes is its business
        seen |= bit;
        bool ok = false;
        switch (member) {
        case Id: ok = read_int32(field.value, r.ID); break;
        case Small: ok = read_text(field.value, r.KucukUrl); break;
        case Full: ok = read_text(field.value, r.OrjinalUrl); break;
        case Likes: ok = read_int32(field.value, r.BegeniSayisi); break;
        case KeyA: ok = read_text(field.value, r.KeyA); break;
        case KeyB: ok = read_text(field.value, r.KeyB); break;
        case KeyC: ok = read_text(field.value, r.KeyC); break;
        default: break;
        }
        if (!ok)
            return false;
    }
    return seen == (1u << MemberCount) - 1 && r.ID > 0;
}

// The one-pass reading of a well-formed catalog; false as soon as anything is unusual. The parser
// checks the whole text (syntax, UTF-8, numbers, nothing after the value) before any record is
// read, as the general reader's does, and the general reader's bounds (size, nodes) hold.
bool read_directly(dom::parser& parser, std::string& text, std::vector<Resimler>& records)
{
    if (text.empty() || text.size() > json::ParseLimits {}.max_bytes)
        return false;
    if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING)
        text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    dom::element root;
    if (parser.parse(text.data(), text.size(), false).get(root))
        return false;
    dom::array array;
    if (root.get_array().get(array))
        return false;
    records.reserve(array.size());
    std::size_t nodes = 1;
    for (dom::element element : array) {
        Resimler& r = records.emplace_back();
        if (!read_record(element, r, nodes))
            return false;
    }
    return true;
}

}

CatalogReader::CatalogReader() : m_parser(std::make_unique<Parser>()) { }

CatalogReader::~CatalogReader() = default;

CatalogReader::Reading CatalogReader::read(std::string& text, std::vector<Resimler>& records)
{
    records.clear();
    bool const read = read_directly(m_parser->parser, text, records);
    m_parser->parser = dom::parser {}; // its buffers go back now, not at the next reading
    if (read)
        return {};
    return read_catalog_by_document(text, records);
}

std::size_t CatalogReader::held_bytes() const { return m_parser->parser.capacity(); }

CatalogReader::Reading read_catalog_by_document(std::string const& text, std::vector<Resimler>& records)
{
    records.clear();
    CatalogReader::Reading reading;
    auto parsed = json::Document::parse(text);
    if (!parsed) {
        reading.outcome = CatalogReader::Outcome::NotJson;
        reading.parse_error = parsed.error();
        return reading;
    }
    json::Value list = parsed->root();
    if (!list.is_array()) {
        reading.outcome = CatalogReader::Outcome::NotArray;
        return reading;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto record = read_catalog_record(list.at(i));
        if (!record && skips_only_its_element(record.error())) {
            reading.skipped.emplace_back(i, record.error());
            continue;
        }
        if (!record) {
            reading.stopped = true;
            reading.stopped_at = i;
            reading.problem = record.error();
            return reading;
        }
        records.push_back(std::move(*record));
    }
    return reading;
}

}
