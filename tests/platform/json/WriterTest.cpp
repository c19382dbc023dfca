// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Writer.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::json {
namespace {

// Compares the output of append_quoted and Writer with the exact text expected. The quoting cases
// go through this helper, which starts from an empty string because append_quoted adds to what is
// there. The Writer tests chain calls in document order and then read the text, either in place
// with text() or by emptying the writer with take().
std::string quote(std::string_view text)
{
    std::string out;
    append_quoted(out, text);
    return out;
}

// The input is a std::string and not a character pointer, so that a case can contain a zero byte
// by giving its length.
struct QuoteCase {
    char const* name;
    std::string input;
    std::string expected;
};

TEST(WriterTextRule, EscapesEveryCharacterByTheRule)
{
    // Malformed UTF-8 is replaced byte by byte, and reading resumes at the next byte. E2 82
    // followed by z therefore gives two replacement characters and keeps the z, and the four bytes
    // of a code point beyond the range give four.
    QuoteCase const cases[] = {
        { "printable ASCII as it is",
          "Sky 1-2 ~!@#$%^&*()_+{}[]|:;'<>,.?/`=", R"("Sky 1-2 ~!@#$%^&*()_+{}[]|:;'<>,.?/`=")" },
        { "quote and backslash", R"(a"b\c)", R"("a\"b\\c")" },
        { "the five short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")" },
        { "other control characters", std::string("\x00\x01\x1F\x7F", 4), R"("\u0000\u0001\u001F\u007F")" },
        { "two-byte letter",
          "D\xC3\xBC"
          "ş",
          R"("D\u00FC\u015F")" },
        { "upper-case hex digits", "\xE2\x82\xAC", R"("\u20AC")" },
        { "beyond U+FFFF as a surrogate pair", "\xF0\x9F\x98\x80", R"("\uD83D\uDE00")" },
        { "a stray continuation byte", "a\x80z", R"("a\uFFFDz")" },
        { "a truncated sequence, each byte replaced", "\xE2\x82z", R"("\uFFFD\uFFFDz")" },
        { "an overlong encoding", "\xC0\xAF", R"("\uFFFD\uFFFD")" },
        { "an encoded surrogate", "\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")" },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")" },
        { "sequence cut off at the end", "ok\xF0\x9F", R"("ok\uFFFD\uFFFD")" },
        { "empty", "", R"("")" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(quote(c.input), c.expected) << c.name;
}

TEST(Writer, PlacesCommasAndColonsWithoutWhitespace)
{
    Writer writer;
    // The smallest int64 is written as a subtraction because its positive counterpart does not fit
    // the type. number_text puts its argument in unquoted and as spelled, so 1.5e3 is not turned
    // into 1500.
    writer.begin_array()
        .begin_object()
        .key("ID")
        .integer(12)
        .key("KeyA")
        .string("Gökyüzü")
        .key("Ok")
        .boolean(true)
        .key("Nothing")
        .null()
        .key("List")
        .begin_array()
        .end_array()
        .key("Inner")
        .begin_object()
        .end_object()
        .end_object()
        .integer(-9223372036854775807 - 1)
        .number_text("1.5e3")
        .end_array();
    EXPECT_TRUE(writer.complete());
    EXPECT_EQ(writer.text(),
              R"([{"ID":12,"KeyA":"G\u00F6ky\u00FCz\u00FC","Ok":true,"Nothing":null,"List":[],"Inner":{}},)"
              R"(-9223372036854775808,1.5e3])");
}

TEST(Writer, TakeLeavesAFreshWriter)
{
    Writer writer;
    writer.begin_array().integer(1).end_array();
    EXPECT_EQ(writer.take(), "[1]");
    // After take() the writer has no finished value, so it is not complete, and the next array
    // starts without a comma or anything left from the first.
    EXPECT_FALSE(writer.complete());
    writer.begin_array().integer(2).end_array();
    EXPECT_EQ(writer.take(), "[2]");
}

}
}
