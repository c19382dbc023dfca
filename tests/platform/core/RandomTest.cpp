// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace lumora {
namespace {

// Checks that the generator is repeatable and that its draws stay in bounds. Equal seeds must give
// equal sequences, fixed outputs tie the algorithm itself down, and ranges are tried at their
// extremes.
TEST(Random, TheSeedAloneDecidesTheSequence)
{
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));

    // The published xoshiro256** output for this splitmix64-seeded state, so the sequence is
    // the same with every compiler and library.
    Random fixed(0);
    EXPECT_EQ(fixed.next(), 0x99EC5F36CB75F2B4ull);
    EXPECT_EQ(fixed.next(), 0xBF6E1F784956452Aull);

    // `a` has already drawn 100 numbers, so it matches a fresh generator only if seeding discards
    // the old state.
    a.seed(7);
    Random c(7);
    EXPECT_EQ(a.next(), c.next()) << "seed() restarts the sequence";
}

TEST(Random, RangesStayInBounds)
{
    Random random(1234);
    struct Case {
        // The upper bound is exclusive. The full int range has a width that does not fit in an
        // int, and the last two cases, empty and reversed, must give `min`.
        int min, max;
    } const cases[] = { { 0, 1 }, { 0, 3 }, { -5, 5 }, { INT_MIN, INT_MAX }, { 10, 10 }, { 10, 3 } };
    for (auto const& c : cases) {
        for (int i = 0; i < 2000; ++i) {
            int const value = random.range(c.min, c.max);
            if (c.max <= c.min)
                ASSERT_EQ(value, c.min);
            else
                ASSERT_TRUE(value >= c.min && value < c.max) << value;
        }
    }
    std::set<int> seen;
    for (int i = 0; i < 500; ++i)
        seen.insert(random.range(0, 6));
    EXPECT_EQ(seen.size(), 6u) << "every value of a small range comes up";
    for (int i = 0; i < 1000; ++i) {
        double const u = random.unit();
        ASSERT_TRUE(u >= 0.0 && u < 1.0);
    }
}

}
}
