// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/OpacityGroup.h"
#include "search/SearchableDropDown.h"
#include "usecases/PictureSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace lumora::testing {
namespace {

// The scene and pictures are the input, the other fields the expected result. `categories` and
// `counts` run in parallel: counts[i] belongs to categories[i].
struct IndexCase {
    char const* name;
    std::string scene;
    std::vector<Pic> pictures;
    std::map<std::string, std::string> ids; // keyword -> joined identifiers, every entry
    std::vector<std::string> distinct;      // BenzersizKeyListe
    std::vector<std::string> suggestions;   // BenzersizKeyListeKucuk
    std::vector<std::string> categories;    // OlusacakKatagoriler
    std::vector<std::int32_t> counts;       // OlusacakKatagorilerResimSayisi
};

std::vector<Pic> concat(std::vector<std::vector<Pic>> parts)
{
    std::vector<Pic> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds the expected identifier string of a run of pictures: joined_ids(11, 2) is "11;12", and
// with two slots each "11;11;12;12". A count of 0 gives an empty string.
std::string joined_ids(std::int32_t first, int count, int slots_each = 1)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        for (int s = 0; s < slots_each; ++s)
            out += (out.empty() ? "" : ";") + std::to_string(first + i);
    }
    return out;
}

// The expected lists are in collation order, where "sky" comes just before "Sky" and "Moon" before
// both. A keyword becomes a category from 10 entries on in "Menu" and from 5 in "Yatay". Entries
// are counted, not pictures: five pictures with "Rain" in two slots reach 10. Suggestions are
// title-cased one for one, while categories keep the catalog's spelling, as "x" and "X" show.
std::vector<IndexCase> index_cases()
{
    return {
        { "two records share keywords",
          "Menu",
          { { 12, "Night", "Sky", "Moon" }, { 30, "Sky", "Sea", "Night" } },
          { { "Night", "12;30" }, { "Sky", "12;30" }, { "Moon", "12" }, { "Sea", "30" } },
          { "Moon", "Night", "Sea", "Sky" },
          { "Moon", "Night", "Sea", "Sky" },
          {},
          {} },
        { "case makes two keywords with one suggestion",
          "Menu",
          { { 1, "Sky", "Sea", "Moon" }, { 2, "sky", "Sea", "Moon" } },
          { { "Sky", "1" }, { "sky", "2" }, { "Sea", "1;2" }, { "Moon", "1;2" } },
          { "Moon", "Sea", "sky", "Sky" },
          { "Moon", "Sea", "Sky", "Sky" },
          {},
          {} },
        { "the empty keyword twice in one record",
          "Menu",
          { { 7, "Moon", "", "" } },
          { { "", "7;7" }, { "Moon", "7" } },
          { "", "Moon" },
          { "", "Moon" },
          {},
          {} },
        { "threshold reached exactly, and one below",
          "Menu",
          concat({ pictures_with(1, 10, "Sea", "Sky", "x"), pictures_with(11, 9, "Moon", "Sky", "y") }),
          { { "Sea", joined_ids(1, 10) },
            { "Sky", joined_ids(1, 19) },
            { "x", joined_ids(1, 10) },
            { "Moon", joined_ids(11, 9) },
            { "y", joined_ids(11, 9) } },
          { "Moon", "Sea", "Sky", "x", "y" },
          { "Moon", "Sea", "Sky", "X", "Y" },
          { "Sea", "Sky", "x" },
          { 10, 19, 10 } },
        { "one picture counts a keyword in two slots twice",
          "Menu",
          concat({ pictures_with(1, 5, "Rain", "Rain", "Moon") }),
          { { "Rain", "1;1;2;2;3;3;4;4;5;5" }, { "Moon", joined_ids(1, 5) } },
          { "Moon", "Rain" },
          { "Moon", "Rain" },
          { "Rain" },
          { 10 } },
        { "landscape halves the threshold to 5",
          "Yatay",
          concat({ pictures_with(1, 5, "Sea", "a", "b"), pictures_with(6, 4, "Moon", "c", "d") }),
          { { "Sea", joined_ids(1, 5) },
            { "a", joined_ids(1, 5) },
            { "b", joined_ids(1, 5) },
            { "Moon", joined_ids(6, 4) },
            { "c", joined_ids(6, 4) },
            { "d", joined_ids(6, 4) } },
          { "a", "b", "c", "d", "Moon", "Sea" },
          { "A", "B", "C", "D", "Moon", "Sea" },
          { "a", "b", "Sea" },
          { 5, 5, 5 } },
        { "all capitals stay, other words are title-cased",
          "Menu",
          { { 3, "NASA", "new york", "dark KNIGHT" } },
          { { "NASA", "3" }, { "new york", "3" }, { "dark KNIGHT", "3" } },
          { "dark KNIGHT", "NASA", "new york" },
          { "Dark KNIGHT", "NASA", "New York" },
          {},
          {} },
    };
}

TEST(KeywordIndex, BuildsTheIndexSuggestionsAndCategories)
{
    // Each case gets an app of its own, so no index, option list or pending call carries over from
    // the case before.
    for (IndexCase const& c : index_cases()) {
        SCOPED_TRACE(c.name);
        SearchApp app;
        app.start(c.pictures, c.scene);
        VeritabaniManager& loader = app.loader();
        GameManager& manager = app.manager();
        EXPECT_EQ(loader.AnahtarliListem, c.ids);
        EXPECT_EQ(loader.BenzersizKeyListe, c.distinct);
        EXPECT_EQ(loader.BenzersizKeyListeKucuk, c.suggestions);
        // The loader's list and the manager's list must both hold the categories; the counts are
        // checked against the manager's copy of the order.
        EXPECT_EQ(loader.OlusacakKelimeler, c.categories);
        EXPECT_EQ(manager.OlusacakKatagoriler, c.categories);
        EXPECT_EQ(manager.OlusacakKatagorilerResimSayisi, c.counts);
        EXPECT_FALSE(loader.TekseferListele);
        EXPECT_TRUE(app.dropdown().object().active()) << "the drop-down is shown once its options are in place";
        expect_index_invariants(loader, app.dropdown(), c.pictures);
    }
}

// The index is a faster way to the keyword rule, never a second one: for every keyword it holds, its
// pictures are those a rotation over that keyword goes through.
TEST(KeywordIndex, FindsForEveryKeywordThePicturesOfTheKeywordRule)
{
    for (IndexCase const& c : index_cases()) {
        SCOPED_TRACE(c.name);
        SearchApp app;
        app.start(c.pictures, c.scene);
        VeritabaniManager& loader = app.loader();
        // Without this, an index that was never built would skip the loop below and pass.
        ASSERT_FALSE(loader.BenzersizKeyListe.empty());
        for (std::string const& keyword : loader.BenzersizKeyListe) {
            std::vector<std::int32_t> indexed;
            // The identifiers are stored as one string joined by semicolons, so they are split and
            // parsed before they can be compared.
            for (auto const& piece : ScriptRequest::split_reply(loader.AnahtarliListem.at(keyword)))
                indexed.push_back(*ScriptRequest::parse_int32(piece));
            // Sorted from high to low to match the order of the keyword rule's result. The sort
            // must come first, since `unique` drops only neighbours: "7;7" becomes the single
            // picture 7.
            std::sort(indexed.begin(), indexed.end(), std::greater<> {});
            indexed.erase(std::unique(indexed.begin(), indexed.end()), indexed.end());
            EXPECT_EQ(indexed, keyword_pictures(app.manager().Orjinaldata, keyword)) << '"' << keyword << '"';
        }
    }
}

TEST(KeywordIndex, FortyQualifyingKeywordsGiveTheFirstThirtyInCollationOrder)
{
    // Case alternates, so collation order ("aa", "Ab", "ac", ...) differs from byte order
    // (capitals first) and only a culture-aware sort picks the right thirty.
    std::vector<std::string> words;
    // Gives "aa", "Ab", "ac" and so on to "az"-like pairs, then moves the first letter on: i = 26
    // is "ba" and i = 39 is "Bn". The list is built already in collation order.
    for (int i = 0; i < 40; ++i) {
        std::string w { char('a' + i / 26), char('a' + i % 26) };
        if (i % 2 == 1)
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
        words.push_back(w);
    }
    std::vector<Pic> pictures;
    std::int32_t id = 1;
    // Every slot of a picture holds its word; counts grow with the word (12, 15, ... 129), so a
    // ranking by count would pick the last thirty instead.
    for (std::size_t w = 0; w < words.size(); ++w) {
        // Word w gets 4 + w pictures with three slots each. The smallest count, 3 * 4 = 12, is
        // above the threshold of 10, so all forty words qualify and only the limit of thirty
        // removes any.
        for (std::size_t n = 0; n < 4 + w; ++n, ++id)
            pictures.push_back({ id, words[w], words[w], words[w] });
    }
    SearchApp app;
    app.start(pictures);
    // The words were generated in the expected order, so the first thirty serve as the answer
    // without sorting them here.
    std::vector<std::string> first_thirty(words.begin(), words.begin() + 30);
    EXPECT_EQ(app.loader().OlusacakKelimeler, first_thirty);
    EXPECT_EQ(app.manager().OlusacakKatagoriler, first_thirty);
    ASSERT_EQ(app.manager().OlusacakKatagorilerResimSayisi.size(), 30u);
    EXPECT_EQ(app.manager().OlusacakKatagorilerResimSayisi.front(), 12);
    // The thirtieth word has w = 29, hence 3 * 33 = 99 entries.
    EXPECT_EQ(app.manager().OlusacakKatagorilerResimSayisi.back(), 99);
    // The full layout shows all thirty tiles.
    int shown = 0;
    // An entry of the tile list may be empty, so it is tested before it is asked whether it is
    // shown.
    for (auto const& tile : app.manager().TumKategoriListesi)
        shown += tile && tile->shown() ? 1 : 0;
    EXPECT_EQ(shown, 30);
    expect_index_invariants(app.loader(), app.dropdown(), pictures);
}

TEST(KeywordIndex, CategoryLabelIgnoresTapsForTwoSecondsAfterTheSuggestionsAreSetUp)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" } });
    ASSERT_TRUE(app.manager().KatagoriButton);
    auto* group = app.manager().KatagoriButton->object().get<engine::OpacityGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->receives_taps);
    // Taps come back through this delayed call, so it must be waiting for as long as the label
    // ignores them.
    EXPECT_TRUE(app.loader().call_pending("GecKapat"));
    // The index was built at or after scene time 0, so taps stay off until 1.9 s at least.
    double const now = app.host().scene().time();
    // The wait below is 1.9 - now, which makes sense only if starting the app has not already used
    // up that much scene time.
    ASSERT_LT(now, 1.9);
    app.host().advance(1.9 - now);
    EXPECT_FALSE(group->receives_taps);
    // This brings the scene to now + 2.0. The index was built no later than `now`, so two full
    // seconds have passed whenever exactly that was: with now = 0.2 the check is made at 2.2.
    app.host().advance(now + 0.1);
    EXPECT_FALSE(app.loader().call_pending("GecKapat"));
    EXPECT_TRUE(group->receives_taps);
}

// An empty catalog still counts as a finished build: the drop-down must appear, though with
// nothing in it, and the invariants must hold for zero keywords.
TEST(KeywordIndex, AnEmptyCatalogShowsTheDropDownWithoutOptionsAndNoCategory)
{
    SearchApp app;
    app.start({});
    EXPECT_TRUE(app.loader().BenzersizKeyListeKucuk.empty());
    EXPECT_TRUE(app.dropdown().object().active());
    EXPECT_TRUE(app.manager().OlusacakKatagoriler.empty());
    expect_index_invariants(app.loader(), app.dropdown(), {});
}

}
}
