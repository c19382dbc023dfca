// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/CatalogChanges.h"

#include "platform/core/PercentEncoding.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "protocol/PicturePaths.h"

#include <cstdint>

namespace lumora::protocol {

// Carries the difference between a held catalog and the current one, for both ends of the
// exchange. The query functions write and read the tag a client holds, CatalogChangesWriter writes
// the reply, read_catalog_changes parses it into records, and apply_catalog_changes merges those
// into the held list. Ascending identifiers tie the steps together: the reader refuses a reply
// that breaks the order and the merge checks the held list, so one forward walk over both is
// enough. The count in the reply is compared after the merge, when the total is known.
std::string catalog_changes_query(std::string_view held_tag)
{
    return std::string(catalog_changes::parameter) + "=" + percent_encode_path_segment(held_tag);
}

std::optional<std::string> held_tag_of_query(std::string_view query)
{
    std::string const prefix = std::string(catalog_changes::parameter) + "=";
    // A second parameter makes the whole query unusable: "since=a&x=1" gives nothing, as does
    // "since=" with an empty tag below.
    if (!query.starts_with(prefix) || query.find('&') != std::string_view::npos)
        return std::nullopt;
    auto decoded = percent_decode(query.substr(prefix.size()), false);
    if (!decoded || decoded->empty())
        return std::nullopt;
    return std::move(*decoded);
}

// Leaves the object and its array open for add; take closes them in reverse order.
CatalogChangesWriter::CatalogChangesWriter(std::string_view tag, std::int64_t count)
{
    m_writer.begin_object();
    m_writer.key("tag").string(tag);
    m_writer.key("count").integer(count);
    m_writer.key("changes").begin_array();
}

// The order is not checked here, but read_catalog_changes refuses a reply whose identifiers repeat
// or fall, so the caller must add them strictly ascending.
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

using Kind = ChangesError::Kind;

ChangesError error_of(Kind kind, std::size_t index = 0)
{
    ChangesError error;
    error.kind = kind;
    error.index = index;
    return error;
}

// One changed record: the members of a catalog element but its addresses, by the same rules.
Result<Resimler, Kind> read_change(json::Value element, std::string_view collection, Layout layout)
{
    if (!element.is_object())
        return Kind::ChangeNotAnObject;
    auto integer = [&](char const* name) -> std::optional<std::int32_t> {
        auto member = element.member(name);
        if (!member || !member->is_integer())
            return std::nullopt;
        auto value = member->integer();
        // The range is tested before the cast so that nothing is cut off: 3000000000 is above
        // INT32_MAX and counts as a lacking member.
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
    // An identifier of zero or below is reported as a lacking member too, while likes may be any
    // int32.
    if (!id || *id <= 0 || !likes || !a || !b || !c)
        return Kind::ChangeLacksMember;
    // The reply holds no addresses, so both are built from the collection, the layout and the
    // identifier.
    return Resimler(*id, PicturePaths::picture_address(collection, layout, PictureSize::Thumbnail, *id),
                    PicturePaths::picture_address(collection, layout, PictureSize::Full, *id), *likes, std::move(*a),
                    std::move(*b), std::move(*c));
}

}

std::string describe(ChangesError const& error)
{
    auto change = [&](char const* what) { return "change " + std::to_string(error.index) + " " + what; };
    switch (error.kind) {
    case Kind::NotJson: return "not JSON (" + error.cause + ")";
    case Kind::NotAnObject: return "not a changes object";
    case Kind::MissingMember: return "\"tag\", \"count\" or \"changes\" is missing or of the wrong kind";
    case Kind::ChangeNotAnObject: return change("is not an object");
    case Kind::ChangeLacksMember: return change("lacks a member or holds one of the wrong kind");
    case Kind::ChangeOutOfOrder: return change("is out of order");
    case Kind::HeldOutOfOrder: return "the held catalog is not in ascending order";
    case Kind::CountDiffers:
        return "the changes give " + std::to_string(error.pictures) + " pictures where the catalog has "
            + std::to_string(error.expected);
    case Kind::KeptCopyNotWhole: return "the kept copy is no whole catalog";
    }
    // Every enumerator returns above, so this serves only a kind outside the enumeration.
    return "unreadable changes";
}

Result<CatalogChanges, ChangesError> read_catalog_changes(std::string_view text, std::string_view collection,
                                                          Layout layout)
{
    auto document = json::Document::parse(text);
    if (!document) {
        ChangesError error = error_of(Kind::NotJson);
        error.cause = json::to_string(document.error());
        return error;
    }
    json::Value const root = document->root();
    if (!root.is_object())
        return error_of(Kind::NotAnObject);
    auto tag = root.member("tag");
    auto count = root.member("count");
    auto list = root.member("changes");
    if (!tag || !tag->is_string() || !count || !count->is_integer() || !list || !list->is_array())
        return error_of(Kind::MissingMember);
    CatalogChanges changes;
    changes.tag = std::string(tag->string().value_or(""));
    // If the number cannot be had as an integer, -1 stands in. No merged size equals it, so
    // apply_catalog_changes then ends in CountDiffers.
    changes.count = count->integer().value_or(-1);
    changes.records.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto record = read_change(list->at(i), collection, layout);
        if (!record)
            return error_of(record.error(), i);
        // Equal identifiers fail as well: 5 followed by 5 is reported at the index of the second.
        if (!changes.records.empty() && changes.records.back().ID >= record->ID)
            return error_of(Kind::ChangeOutOfOrder, i);
        changes.records.push_back(std::move(*record));
    }
    return changes;
}

Result<std::vector<Resimler>, ChangesError> apply_catalog_changes(std::vector<Resimler> held,
                                                                  CatalogChanges const& changes)
{
    // Starting at 1 lets an empty or single-record catalog pass without a comparison.
    for (std::size_t i = 1; i < held.size(); ++i) {
        if (held[i - 1].ID >= held[i].ID)
            return error_of(Kind::HeldOutOfOrder);
    }
    std::vector<Resimler> merged;
    merged.reserve(held.size() + changes.records.size());
    auto next = held.begin();
    // Merges two ascending lists and relies on the changes being in order, which is not tested
    // again here. Held 1, 3, 5 with changes 3, 4: 1 is moved over, the held 3 is passed by for the
    // new one, 4 goes in before 5, and the loop after this one moves 5, giving 1, 3, 4, 5.
    for (Resimler const& change : changes.records) {
        while (next != held.end() && next->ID < change.ID)
            merged.push_back(std::move(*next++));
        // The held record is skipped, not moved, or its identifier would appear twice.
        if (next != held.end() && next->ID == change.ID)
            ++next;
        merged.push_back(change);
    }
    while (next != held.end())
        merged.push_back(std::move(*next++));
    // The merge can replace and add but not remove. A held record that is gone from the catalog
    // therefore shows up here, as 4 pictures where 3 are expected.
    if (static_cast<std::int64_t>(merged.size()) != changes.count) {
        ChangesError error = error_of(Kind::CountDiffers);
        error.pictures = static_cast<std::int64_t>(merged.size());
        error.expected = changes.count;
        return error;
    }
    return merged;
}

}
