// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/CatalogChanges.h"

#include "platform/core/PercentEncoding.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "protocol/CatalogRecords.h"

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

std::string write_catalog_changes(std::string_view tag, std::int64_t count, std::string_view records_array)
{
    json::Writer head;
    head.begin_object();
    head.key("tag").string(tag);
    head.key("count").integer(count);
    std::string text = head.take();
    text += ",\"changes\":";
    text += records_array;
    text += '}';
    return text;
}

Result<CatalogChanges, std::string> read_catalog_changes(std::string_view text)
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
        auto record = read_catalog_record(list->at(i));
        if (!record)
            return "change " + std::to_string(i) + " " + describe(record.error());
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
