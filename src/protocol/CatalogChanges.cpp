// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/CatalogChanges.h"

#include "platform/core/PercentEncoding.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "protocol/PicturePaths.h"

#include <cstdint>

namespace lumora::protocol {

std::string catalog_changes_query(std::string_view held_tag)
{
    return std::string(catalog_changes::parameter) + "=" + percent_encode_path_segment(held_tag);
}

std::optional<std::string> held_tag_of_query(std::string_view query)
{
    std::string const prefix = std::string(catalog_changes::parameter) + "=";
    if (!query.starts_with(prefix) || query.find('&') != std::string_view::npos)
        return std::nullopt;
    auto decoded = percent_decode(query.substr(prefix.size()), false);
    if (!decoded || decoded->empty())
        return std::nullopt;
    return std::move(*decoded);
}

CatalogChangesWriter::CatalogChangesWriter(std::string_view tag, std::int64_t count)
{
    m_writer.begin_object();
    m_writer.key("tag").string(tag);
    m_writer.key("count").integer(count);
    m_writer.key("changes").begin_array();
}

CatalogChangesWriter& CatalogChangesWriter::add(std::int32_t id, std::int32_t likes, std::string_view key_a,
                                                std::string_view key_b, std::string_view key_c)
{
    m_writer.begin_object();
    m_writer.key("ID").integer(id);
    m_writer.key("BegeniSayisi").integer(likes);
    m_writer.key("KeyA").string(key_a);
    m_writer.key("KeyB").string(key_b);
    m_writer.key("KeyC").string(key_c);
    m_writer.end_object();
    return *this;
}

std::string CatalogChangesWriter::take()
{
    m_writer.end_array();
    m_writer.end_object();
    return m_writer.take();
}

namespace {

// One changed record: the members of a catalog element but its addresses, by the same rules.
Result<Resimler, std::string> read_change(json::Value element, std::string_view collection, Layout layout)
{
    if (!element.is_object())
        return std::string("is not an object");
    auto integer = [&](char const* name) -> std::optional<std::int32_t> {
        auto member = element.member(name);
        if (!member || !member->is_integer())
            return std::nullopt;
        auto value = member->integer();
        if (!value || *value < INT32_MIN || *value > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(*value);
    };
    auto text = [&](char const* name) -> std::optional<std::string> {
        auto member = element.member(name);
        if (!member || !member->is_string())
            return std::nullopt;
        return std::string(member->string().value_or(""));
    };
    auto id = integer("ID");
    auto likes = integer("BegeniSayisi");
    auto a = text("KeyA");
    auto b = text("KeyB");
    auto c = text("KeyC");
    if (!id || *id <= 0 || !likes || !a || !b || !c)
        return std::string("lacks a member or holds one of the wrong kind");
    return Resimler(*id, PicturePaths::picture_address(collection, layout, PictureSize::Thumbnail, *id),
                    PicturePaths::picture_address(collection, layout, PictureSize::Full, *id), *likes, std::move(*a),
                    std::move(*b), std::move(*c));
}

}

Result<CatalogChanges, std::string> read_catalog_changes(std::string_view text, std::string_view collection,
                                                         Layout layout)
{
    auto document = json::Document::parse(text);
    if (!document)
        return std::string("not JSON (") + json::to_string(document.error()) + ")";
    json::Value const root = document->root();
    if (!root.is_object())
        return std::string("not a changes object");
    auto tag = root.member("tag");
    auto count = root.member("count");
    auto list = root.member("changes");
    if (!tag || !tag->is_string() || !count || !count->is_integer() || !list || !list->is_array())
        return std::string("\"tag\", \"count\" or \"changes\" is missing or of the wrong kind");
    CatalogChanges changes;
    changes.tag = std::string(tag->string().value_or(""));
    changes.count = count->integer().value_or(-1);
    changes.records.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto record = read_change(list->at(i), collection, layout);
        if (!record)
            return "change " + std::to_string(i) + " " + record.error();
        if (!changes.records.empty() && changes.records.back().ID >= record->ID)
            return "change " + std::to_string(i) + " is out of order";
        changes.records.push_back(std::move(*record));
    }
    return changes;
}

Result<std::vector<Resimler>, std::string> apply_catalog_changes(std::vector<Resimler> held,
                                                                 CatalogChanges const& changes)
{
    for (std::size_t i = 1; i < held.size(); ++i) {
        if (held[i - 1].ID >= held[i].ID)
            return std::string("the held catalog is not in ascending order");
    }
    std::vector<Resimler> merged;
    merged.reserve(held.size() + changes.records.size());
    auto next = held.begin();
    for (Resimler const& change : changes.records) {
        while (next != held.end() && next->ID < change.ID)
            merged.push_back(std::move(*next++));
        if (next != held.end() && next->ID == change.ID)
            ++next;
        merged.push_back(change);
    }
    while (next != held.end())
        merged.push_back(std::move(*next++));
    if (static_cast<std::int64_t>(merged.size()) != changes.count)
        return "the changes give " + std::to_string(merged.size()) + " pictures where the catalog has "
            + std::to_string(changes.count);
    return merged;
}

}
