// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/PictureSources.h"

#include "platform/text/Casing.h"
#include "protocol/Scripts.h"
#include "protocol/Tables.h"

#include <algorithm>
#include <unordered_set>

namespace lumora {

namespace {

// Translates between the words that name a picture source and PictureSource, and works out the
// identifiers a source gives: from the favourites, from the server's popular reply or from the
// keywords of the catalog's records. parse() strips this prefix and word() puts it back, so a word
// that parses is written out again unchanged.
constexpr std::string_view keyword_prefix = "keyword:";

}

std::optional<PictureSource> PictureSource::parse(std::string_view word)
{
    if (word == "favourites")
        return PictureSource { PictureSourceKind::Favourites, {} };
    if (word == "popular")
        return PictureSource { PictureSourceKind::Popular, {} };
    // The size test turns away a bare "keyword:"; "keyword:dark" gives "dark", kept as typed
    // because keyword_term() does the casing separately.
    if (word.starts_with(keyword_prefix) && word.size() > keyword_prefix.size())
        return PictureSource { PictureSourceKind::Keyword, std::string(word.substr(keyword_prefix.size())) };
    return std::nullopt;
}

std::string PictureSource::word() const
{
    switch (kind) {
    case PictureSourceKind::Favourites: return "favourites";
    case PictureSourceKind::Popular: return "popular";
    case PictureSourceKind::Keyword: break;
    }
    return std::string(keyword_prefix) + keyword;
}

std::string keyword_term(std::string_view typed) { return text::title_case_en_us(text::upper_first(typed)); }

std::vector<std::int32_t> favourite_pictures(std::vector<std::int32_t> ids)
{
    std::erase_if(ids, [](std::int32_t id) { return id <= 0; });
    return ids;
}

ScriptRequest popular_request(std::string_view collection, protocol::Layout layout, std::int64_t catalog_size)
{
    return ScriptRequest(protocol::scripts::popular, protocol::table_name(collection, layout))
        .field(std::string(protocol::fields::count), catalog_size);
}

Result<std::vector<std::int32_t>, PopularListError> popular_pictures(std::string_view reply)
{
    std::vector<std::int32_t> pictures;
    auto pieces = ScriptRequest::split_reply(reply);
    // The last piece is what follows the final ";", so of three pieces the first two are read.
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping round to
    // a huge bound.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto id = ScriptRequest::parse_int32(pieces[i]);
        // One piece that is not a number discards the whole list, and the error carries that
        // piece.
        if (!id)
            return PopularListError { pieces[i] };
        pictures.push_back(*id);
    }
    return pictures;
}

std::vector<std::int32_t> in_catalog_only(std::span<std::int32_t const> ids,
                                          std::function<bool(std::int32_t)> const& in_catalog)
{
    std::vector<std::int32_t> kept;
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t id : ids) {
        // insert().second is false for a repeat, so 5, 3, 5 with both in the catalog gives 5, 3.
        if (in_catalog(id) && seen.insert(id).second)
            kept.push_back(id);
    }
    return kept;
}

std::array<std::string_view, 3> record_keywords(Resimler const& record)
{
    // These are views, not copies, so the record has to outlive them.
    return { record.KeyA, record.KeyB, record.KeyC };
}

bool has_keyword(Resimler const& record, std::string_view term)
{
    auto const keywords = record_keywords(record);
    return std::find(keywords.begin(), keywords.end(), term) != keywords.end();
}

std::vector<std::int32_t> keyword_pictures(std::span<Resimler const> records, std::string_view term)
{
    std::vector<std::int32_t> pictures;
    for (Resimler const& record : records) {
        if (has_keyword(record, term))
            pictures.push_back(record.ID);
    }
    // std::unique drops only neighbouring repeats, so the sort must come first: 3, 9, 3 becomes 9,
    // 3, 3 and then 9, 3.
    std::sort(pictures.begin(), pictures.end(), std::greater<> {});
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    return pictures;
}

}
