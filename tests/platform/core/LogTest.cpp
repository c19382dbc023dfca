// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The in-memory log keeps a bounded window of the newest lines, and its line numbers stay valid
// while old lines are dropped.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(Log, KeepsABoundedWindowOfTheNewestLines)
{
    Log& log = Log::instance();
    log.set_echo(false);
    log.clear();
    std::size_t const old_limit = log.limit();
    log.set_limit(3);
    for (int i = 0; i < 20; ++i)
        log.line("line " + std::to_string(i));

    EXPECT_EQ(log.written(), 20u);
    EXPECT_GE(log.lines().size(), 3u);
    EXPECT_LT(log.lines().size(), 6u);
    EXPECT_EQ(log.lines().back(), "line 19");
    EXPECT_EQ(log.lines()[17 - log.dropped()], "line 17");
    EXPECT_FALSE(log.contains("line 0"));
    EXPECT_TRUE(log.contains("line 18"));

    log.clear();
    EXPECT_EQ(log.written(), 0u);
    log.set_limit(old_limit);
}
