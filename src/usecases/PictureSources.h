// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "protocol/Layout.h"
#include "protocol/Resimler.h"
#include "usecases/ScriptRequest.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Where the pictures of a grid or a rotation come from, and which pictures each source gives: the
// one home of these rules for the app's grids and for `lumora rotate`.
enum class PictureSourceKind { Favourites, Popular, Keyword };

struct PictureSource {
    PictureSourceKind kind = PictureSourceKind::Favourites;
    std::string keyword; // as typed (Keyword only)

    // "favourites", "popular" or "keyword:WORD"; none for anything else.
    static std::optional<PictureSource> parse(std::string_view word);
    std::string word() const;

    bool operator==(PictureSource const&) const = default;
};

// The search field's rule: the first letter upper-cased, then every word title-cased, so
// "dark knight" looks for "Dark Knight".
std::string keyword_term(std::string_view typed);

// The favourites that are pictures: the list's placeholders (0 and below) left out.
std::vector<std::int32_t> favourite_pictures(std::vector<std::int32_t> ids);

// The request for the popular list: the set's table, and the catalog's size as the most to list.
ScriptRequest popular_request(std::string_view collection, protocol::Layout layout, std::int64_t catalog_size);

// Why a popular list cannot be used: a piece of it is not a picture number.
struct PopularListError {
    std::string piece;
};

// The popular pictures of the server's reply, in its order: each identifier ends with ";" (what
// follows the last one is not part of the list).
Result<std::vector<std::int32_t>, PopularListError> popular_pictures(std::string_view reply);

// The pictures of a list that the catalog holds, each once, in the list's order: what a grid shows
// of the list and what a rotation goes through.
std::vector<std::int32_t> in_catalog_only(std::span<std::int32_t const> ids,
                                          std::function<bool(std::int32_t)> const& in_catalog);

// The keyword rule: the keywords a record carries are its three slots, in slot order, each compared
// exactly (case-sensitive, untrimmed; "" is a keyword like any other). The catalog loader's keyword
// index is built from these, and has_keyword() asks them, so the app's keyword lists and
// `lumora rotate` find the same pictures.
std::array<std::string_view, 3> record_keywords(Resimler const& record);

// Whether a record carries the keyword: one of record_keywords() is exactly the term.
bool has_keyword(Resimler const& record, std::string_view term);

// The keyword's pictures, in the order the home grid shows them: highest identifier first.
std::vector<std::int32_t> keyword_pictures(std::span<Resimler const> records, std::string_view term);

}
