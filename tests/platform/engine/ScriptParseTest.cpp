// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A script that cannot be played says which line and what kind of fault, before anything runs.
#include "platform/engine/ScriptDriver.h"

#include <gtest/gtest.h>

namespace lumora::engine {
namespace {

// Runs one faulty script per table row through ScriptDriver::parse and checks the kind of the
// error and its line number, which starts at 1 and counts comment lines, blank lines and lines
// ending in CRLF alike.
TEST(ScriptParse, AFaultIsItsKindAndItsLine)
{
    using Kind = ScriptDriver::ParseError::Kind;
    struct Case {
        char const* script;
        Kind kind;
        int line;
    };
    Case const cases[] {
        { "wait 1\nfly away\n", Kind::UnknownCommand, 2 },
        { "# a comment\n\nwait soon\n", Kind::BadSeconds, 3 },
        { "type\n", Kind::NeedsText, 1 },
        { "tap A B\n", Kind::NeedsOneName, 1 },
        { "drag A 1\n", Kind::NeedsNameAndNumbers, 1 },
        { "key hyper\n", Kind::UnknownKey, 1 },
        { "screenshot\n", Kind::NeedsFile, 1 },
        { "wait 1\r\nquit now\r\n", Kind::TakesNothing, 2 },
    };
    // The parse must have failed before error() is read, hence ASSERT here and EXPECT for the two
    // comparisons after it.
    for (auto const& c : cases) {
        auto parsed = ScriptDriver::parse(c.script);
        ASSERT_FALSE(parsed) << c.script;
        EXPECT_EQ(parsed.error().kind, c.kind) << c.script;
        EXPECT_EQ(parsed.error().line, c.line) << c.script;
    }
    // The readable form gives the line number, the word that was not understood and then the whole
    // line.
    EXPECT_EQ(ScriptDriver::describe(ScriptDriver::parse("wait 1\nfly away\n").error()),
              "line 2: unknown command 'fly': fly away");
}

}
}
