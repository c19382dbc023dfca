// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Which pictures each source gives: the rules the app's grids and `lumora rotate` share.
#include "usecases/PictureSources.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumora {
namespace {

// Fills only the identifier and the three keyword slots, which are what the keyword tests below
// compare; slots not given stay empty strings.
Resimler record(std::int32_t id, std::string a, std::string b = "", std::string c = "")
{
    Resimler r;
    r.ID = id;
    r.KeyA = std::move(a);
    r.KeyB = std::move(b);
    r.KeyC = std::move(c);
    return r;
}

TEST(PictureSources, ThePopularListIsTheServersOrderUpToItsLastSeparator)
{
    struct Case {
        char const* reply;
        std::optional<std::vector<std::int32_t>> listed; // none: refused
    };
    // What follows the last separator is dropped, so "12;5;33" gives 12 and 5 without 33. White
    // space around a number and a leading plus are accepted. An empty piece between two
    // separators, or one that is not a number, refuses the whole reply instead of being skipped,
    // while an empty reply is a valid empty list.
    Case const cases[] {
        { "12;5;33;", std::vector<std::int32_t> { 12, 5, 33 } },
        { "12;5;33", std::vector<std::int32_t> { 12, 5 } },
        { " 12 ;+5;\t33\n;", std::vector<std::int32_t> { 12, 5, 33 } },
        { "", std::vector<std::int32_t> {} },
        { "12;;5;", std::nullopt },
        { "12;x;", std::nullopt },
    };
    for (auto const& c : cases) {
        auto listed = popular_pictures(c.reply);
        ASSERT_EQ(listed.ok(), c.listed.has_value()) << c.reply;
        if (c.listed) {
            EXPECT_EQ(*listed, *c.listed) << c.reply;
        }
    }
    // The error carries the piece that could not be read, not the whole reply.
    EXPECT_EQ(popular_pictures("12;x;").error().piece, "x");
}

TEST(PictureSources, OnlyPicturesOfTheCatalogAreGoneThroughEachOnce)
{
    // 99 is outside the catalog and 6 comes twice: the repeat is dropped and 6 keeps its first
    // place.
    std::vector<std::int32_t> const listed { 6, 99, 2, 6, 3 };
    auto const kept = in_catalog_only(listed, [](std::int32_t id) { return id != 99; });
    EXPECT_EQ(kept, (std::vector<std::int32_t> { 6, 2, 3 }));
}

TEST(PictureSources, AKeywordIsTypedAsTheSearchFieldReadsItAndMatchedExactly)
{
    EXPECT_EQ(keyword_term("dark knight"), "Dark Knight");
    EXPECT_EQ(keyword_term("sea"), "Sea");
    std::vector<Resimler> const records { record(4, "Sea"), record(9, "Sky", "Seaside"), record(5, "Sky", "", "Sea"),
                                          record(7, "sea") };
    // Records 4 and 5 match, in different slots, and come out as 5, 4, the reverse of their order
    // in the records. "Seaside" only begins with the term and "sea" differs in case, so 9 and 7
    // stay out.
    EXPECT_EQ(keyword_pictures(records, keyword_term("sea")), (std::vector<std::int32_t> { 5, 4 }));
    EXPECT_TRUE(keyword_pictures(records, "Desert").empty());
}

TEST(PictureSources, TheKeywordRuleComparesEachSlotExactly)
{
    struct Case {
        Resimler record;
        std::string_view term;
        bool carries;
    } const cases[] = {
        { record(1, "Sea"), "Sea", true },
        { record(2, "Sky", "Sea"), "Sea", true },
        { record(3, "Sky", "Moon", "Sea"), "Sea", true },
        { record(4, "sea"), "Sea", false },
        { record(5, "Sea "), "Sea", false },
        { record(6, "Seaside"), "Sea", false },
        { record(7, "Sky", ""), "", true },
        { record(8, "Sky", "Moon", "Rain"), "", false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(has_keyword(c.record, c.term), c.carries) << c.record.ID;
    EXPECT_EQ(record_keywords(record(9, "A", "B", "C")), (std::array<std::string_view, 3> { "A", "B", "C" }));
}

TEST(PictureSources, FavouritesLeaveOutThePlaceholders)
{
    // Identifiers of zero or below are the placeholders; the others keep their order.
    EXPECT_EQ(favourite_pictures({ 0, 3, -1, 7 }), (std::vector<std::int32_t> { 3, 7 }));
}

TEST(PictureSources, ASourceIsReadBackFromItsWord)
{
    // The word is what the command line carries, so parse and word must be inverses, a space in
    // the keyword included. Parsing is case-sensitive, and "keyword:" needs something after the
    // colon.
    for (char const* word : { "favourites", "popular", "keyword:New York" }) {
        auto source = PictureSource::parse(word);
        ASSERT_TRUE(source) << word;
        EXPECT_EQ(source->word(), word);
    }
    for (char const* word : { "keyword:", "Popular", "", "keywords:sea" })
        EXPECT_FALSE(PictureSource::parse(word)) << word;
}

}
}
