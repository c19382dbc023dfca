// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Casing.h"

#include "platform/text/Culture.h"

#include <gtest/gtest.h>

namespace lumora::text {
namespace {

// Pins the current culture for one test and leaves en-US behind.
class CultureScope {
public:
    // Sets collation and casing to the same tag.
    explicit CultureScope(char const* tag) { set_current_culture({ tag, tag }); }
    // Goes back to the default culture, not to the one in force before, so scopes must not be
    // nested.
    ~CultureScope() { set_current_culture({}); }
};

// A word made of capitals is kept, and others get a capital first letter and small rest. The test
// for capitals looks at the whole word: the small s turns "NASA's" into "Nasa's". A hyphen starts
// a new word and an apostrophe does not. In "4k" the first letter after the digit is raised, while
// "r2d2" has already used its capital on the r.
TEST(TitleCase, EveryWordCapitalisedUnlessAllCapitals)
{
    struct Case {
        char const* input;
        char const* expected;
    } const cases[] = {
        { "NASA", "NASA" },
        { "new york", "New York" },
        { "dark knight", "Dark Knight" },
        { "sky", "Sky" },
        { "Sky", "Sky" },
        { "sKY", "Sky" },
        { "", "" },
        { "NASA launch", "NASA Launch" },
        { "NASA's", "Nasa's" },
        { "don't stop", "Don't Stop" },
        { "4k wallpaper", "4K Wallpaper" },
        { "4K", "4K" },
        { "r2d2", "R2d2" },
        { "2024", "2024" },
        { "hello-world", "Hello-World" },
        { "  spaced   out ", "  Spaced   Out " },
        { "ümit ÇİÇEK", "Ümit ÇİÇEK" },
        { "istanbul", "Istanbul" },
        { "A", "A" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(title_case_en_us(c.input), c.expected) << c.input;
}

TEST(TitleCase, IgnoresTheCurrentCulture)
{
    // Under Turkish rules a small i would become a dotted capital İ; the fixed en-US function must
    // still give a plain I.
    CultureScope turkish("tr-TR");
    EXPECT_EQ(title_case_en_us("istanbul"), "Istanbul");
}

TEST(UpperFirst, FirstCharacterUpRestDown)
{
    // Literals are split after "\x81" because a hex escape takes in all hex digits that follow,
    // and the C of "COLE" is one.
    struct Case {
        char const* culture;
        char const* input;
        char const* expected;
    } const cases[] = {
        { "en-US", "NASA", "Nasa" },
        { "en-US", "new YORK", "New york" },
        { "en-US", "a", "A" },
        { "en-US", "", "" },
        { "en-US", "iSTANBUL", "Istanbul" },
        { "en-US",
          "e\xCC\x81"
          "COLE",
          "E\xCC\x81"
          "cole" }, // the accent stays with its letter
        { "tr-TR", "i", "\xC4\xB0" },
        { "tr-TR", "i\xC5\x9fIK", "\xC4\xB0\xC5\x9f\xC4\xB1k" }, // işIK -> İşık
    };
    for (auto const& c : cases) {
        // Lives for one pass, so a case cannot leave its culture to the next.
        CultureScope culture(c.culture);
        EXPECT_EQ(upper_first(c.input), c.expected) << c.culture << " " << c.input;
    }
}

TEST(Casing, FollowsTheCurrentCulture)
{
    {
        CultureScope english("en-US");
        EXPECT_EQ(to_upper("istanbul"), "ISTANBUL");
        EXPECT_EQ(to_lower("ISPARTA"), "isparta");
    }
    CultureScope turkish("tr-TR");
    // Turkish has two pairs of letters: i goes with İ (C4 B0), and ı (C4 B1) goes with I.
    EXPECT_EQ(to_upper("istanbul"), "\xC4\xB0STANBUL");
    EXPECT_EQ(to_lower("ISPARTA"), "\xC4\xB1sparta");
    EXPECT_EQ(to_upper("g\xC3\xB6ky\xC3\xBCz\xC3\xBC"), "G\xC3\x96KY\xC3\x9CZ\xC3\x9C");
}

}
}
