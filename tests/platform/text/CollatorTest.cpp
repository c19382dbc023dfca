// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Collator.h"

#include <gtest/gtest.h>

namespace lumora::text {
namespace {

// Sorts and compares UTF-8 words by the rules of a culture instead of by their bytes. The tests
// cover the order of case and accents, the stability of the sort and the difference a culture
// makes.
TEST(Collator, AlphabeticalNotByCharacterCode)
{
    Collator const collator("en-US");
    std::vector<std::string> words { "b",   "Zebra", "apple", "\xC3\xA1rbol", "Apple", "B", "\xC3\xA9t\xC3\xA9",
                                     "ete", "zebra" };
    collator.sort(words);
    // Case and accents decide only between otherwise equal words: small before capital, "ete"
    // before "été". "árbol" follows "apple" because r comes after p.
    std::vector<std::string> const expected { "apple", "Apple", "\xC3\xA1rbol", "b", "B", "ete", "\xC3\xA9t\xC3\xA9",
                                              "zebra", "Zebra" };
    EXPECT_EQ(words, expected);

    // By bytes this would be the other way round, as 'a' is 0x61 and 'B' is 0x42.
    EXPECT_LT(collator.compare("a", "B"), 0);
    EXPECT_GT(collator.compare("b", "A"), 0);
    EXPECT_EQ(collator.compare("Sky", "Sky"), 0);
    EXPECT_TRUE(collator.less("sky", "Sky"));
}

TEST(Collator, EqualTextsKeepTheirOrder)
{
    // Precomposed and combining forms of "é" are the same text to the collator.
    Collator const collator("en-US");
    std::string const precomposed = "caf\xC3\xA9";
    std::string const combining = "cafe\xCC\x81";
    ASSERT_EQ(collator.compare(precomposed, combining), 0);
    // The combining form goes in first and must come out first, which shows that the sort is
    // stable.
    std::vector<std::string> words { combining, "b", precomposed, "a" };
    collator.sort(words);
    EXPECT_EQ(words, (std::vector<std::string> { "a", "b", combining, precomposed }));
}

TEST(Collator, CultureDecidesTheOrder)
{
    std::vector<std::string> words { "\xC3\xA4pple", "zebra" }; // äpple
    Collator("en-US").sort(words);
    EXPECT_EQ(words.front(), "\xC3\xA4pple");
    Collator("sv-SE").sort(words);
    EXPECT_EQ(words.front(), "zebra") << "Swedish sorts ä after z";
}

}
}
