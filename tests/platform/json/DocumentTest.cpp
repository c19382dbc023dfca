// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Document.h"
#include "platform/json/WriteValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumora::json {
namespace {

// Checks what Document::parse accepts, which error it gives otherwise, and how the Values of a
// parsed document read back. Tests of good input go through parsed(), which takes the value even
// after a recorded failure and so needs valid text; tests of refusals and limits go through
// parse_error(). The Values are read while the document they came from, or the one it was moved
// into, is still alive. The last test sends a parsed tree through write_value and a Writer, then
// parses the output again.
Document parsed(std::string_view text)
{
    auto result = Document::parse(text);
    EXPECT_TRUE(result.ok()) << text;
    return std::move(result.value());
}

// Success comes back as nullopt, so accepted and refused texts can be checked with the same kind
// of comparison. Without limits given, the defaults of ParseLimits apply.
std::optional<ParseError> parse_error(std::string_view text, ParseLimits limits = {})
{
    auto result = Document::parse(text, limits);
    if (result.ok())
        return std::nullopt;
    return result.error();
}

TEST(DocumentParse, RejectsBadInputWithTheRightError)
{
    // Whitespace alone counts as Empty, not as a syntax error. Many rows put something after a
    // complete root, since a valid beginning must not be enough: "falsex", "5 6" and "[1] 2" all
    // fail. The lone byte C3 starts a two-byte UTF-8 letter that never ends.
    struct Case {
        char const* text;
        ParseError error;
    } const cases[] = {
        { "", ParseError::Empty },
        { " \n\t ", ParseError::Empty },
        { "[1,2", ParseError::Syntax },
        { "[1,]", ParseError::Syntax },
        { "{\"a\" 1}", ParseError::Syntax },
        { "[1] 2", ParseError::Syntax },
        { "[1] [2]", ParseError::Syntax },
        { "5 6", ParseError::Syntax },
        { "\"a\" 5", ParseError::Syntax },
        { "[01]", ParseError::Syntax },
        { "[1.]", ParseError::Syntax },
        { "[-]", ParseError::Syntax },
        { "[nul]", ParseError::Syntax },
        { "[\"\xC3\"]", ParseError::Syntax },
        { "<html>Not Found</html>", ParseError::Syntax },
        { "falsex", ParseError::Syntax },
        { "false!", ParseError::Syntax },
        { "nullx ", ParseError::Syntax },
        { "null2   ", ParseError::Syntax },
        { "true false", ParseError::Syntax },
        { "\"a\"x", ParseError::Syntax },
        { "\"a\\\"\" \"b\"", ParseError::Syntax },
        { "12 ,", ParseError::Syntax },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(DocumentParse, TakesAScalarRootWithWhitespaceAround)
{
    // The string row holds an escaped quote followed by a space, so the root ends at the last
    // quote and not at the first one met.
    for (char const* text : { "null ", "null\n", " \tnull", "false", " true\r\n", "-1.5e3 ", "\"a b \\\" \"\n", "0" })
        EXPECT_EQ(parse_error(text), std::nullopt) << text;
}

TEST(DocumentParse, BoundsDepthAndSize)
{
    // Both texts are well formed, so only the default depth limit can tell them apart: 50 levels
    // pass and 300 do not.
    std::string const deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_EQ(parse_error(deep), ParseError::TooDeep);
    std::string const fine = std::string(50, '[') + std::string(50, ']');
    EXPECT_EQ(parse_error(fine), std::nullopt);
    EXPECT_EQ(parse_error("[1,2,3]", ParseLimits { .max_bytes = 4 }), ParseError::TooLarge);
    // The root and its elements are nodes: a short text of many small elements is bounded too.
    EXPECT_EQ(parse_error("[1,2,3]", ParseLimits { .max_nodes = 4 }), std::nullopt);
    // The root and four elements make five nodes, one over the limit, while the three elements
    // above make exactly four and pass.
    EXPECT_EQ(parse_error("[1,2,3,4]", ParseLimits { .max_nodes = 4 }), ParseError::TooLarge);
    // Nested values count as well: the outer object, the array and the two empty objects are
    // already four nodes.
    EXPECT_EQ(parse_error("{\"a\":[{},{}]}", ParseLimits { .max_nodes = 3 }), ParseError::TooLarge);
}

TEST(DocumentParse, ReadsArraysMembersAndStrings)
{
    // In the raw string the backslashes reach the parser as written, so the JSON escapes are
    // decoded by it and not by the compiler.
    Document document = parsed(R"([{"ID":7,"KeyA":"Sky","KeyA":"second","Esc":"a\"\u00FC\n"},[],null,true])");
    Value const root = document.root();
    ASSERT_TRUE(root.is_array());
    ASSERT_EQ(root.size(), 4u);
    Value const record = root.at(0);
    ASSERT_TRUE(record.is_object());
    // A repeated name still counts as a member: ID, KeyA twice and Esc make four, although lookup
    // by name finds only the first KeyA.
    EXPECT_EQ(record.size(), 4u);
    EXPECT_EQ(record.member_name(1), "KeyA");
    EXPECT_EQ(record.member("KeyA")->string(), "Sky") << "the first member of a name wins";
    EXPECT_EQ(record.member("Esc")->string(), "a\"\xC3\xBC\n");
    EXPECT_FALSE(record.member("Missing").has_value());
    EXPECT_TRUE(root.at(1).is_array());
    EXPECT_EQ(root.at(1).size(), 0u);
    EXPECT_TRUE(root.at(2).is_null());
    EXPECT_EQ(root.at(3).boolean(), true);

    // Reading past the end yields a Value that does not exist, which differs from a JSON null:
    // is_null() is false for it, and size() is 0.
    Value const past_end = root.at(4);
    EXPECT_FALSE(past_end.exists());
    EXPECT_FALSE(past_end.is_null());
    EXPECT_EQ(past_end.size(), 0u);
    EXPECT_FALSE(root.member("ID").has_value()) << "an array has no members";
}

TEST(DocumentParse, ValuesStayValidWhenTheDocumentMoves)
{
    auto result = Document::parse(R"({"name":"Moon","n":3})");
    ASSERT_TRUE(result.ok());
    // This Value is taken before any move. The document is then moved twice, once into a new
    // object and once over one that already holds another tree, and the Value must still read its
    // string.
    Value const name = result->root().member("name").value();
    Document moved = std::move(result.value());
    Document target = parsed("[]");
    target = std::move(moved);
    EXPECT_EQ(name.string(), "Moon");
    EXPECT_EQ(target.root().member("n")->integer(), 3);
}

TEST(DocumentValue, IntegerRules)
{
    Document document = parsed(R"([57,-3,"12",1.0,1e2,2147483647,2147483648,-2147483648,-2147483649,)"
                               R"(9223372036854775807,9223372036854775808,-0,true,null])");
    // The three answers differ on purpose. is_integer goes by how the number is written, so 1.0
    // and 1e2 are not integers, while integer() and int32() also ask whether it fits. 2147483648
    // is an integer with no int32, and 9223372036854775808 is one with neither.
    struct Case {
        std::size_t index;
        bool is_integer;
        std::optional<std::int64_t> integer;
        std::optional<std::int32_t> int32;
    } const cases[] = {
        { 0, true, 57, 57 },
        { 1, true, -3, -3 },
        { 2, false, std::nullopt, std::nullopt }, // a quoted number is a string
        { 3, false, std::nullopt, std::nullopt }, // a fraction
        { 4, false, std::nullopt, std::nullopt }, // an exponent
        { 5, true, 2147483647, 2147483647 },
        { 6, true, 2147483648, std::nullopt },
        { 7, true, -2147483648LL, -2147483647 - 1 },
        { 8, true, -2147483649LL, std::nullopt },
        { 9, true, 9223372036854775807LL, std::nullopt },
        { 10, true, std::nullopt, std::nullopt }, // an integer beyond int64
        { 11, true, 0, 0 },
        { 12, false, std::nullopt, std::nullopt },
        { 13, false, std::nullopt, std::nullopt },
    };
    Value const root = document.root();
    for (auto const& c : cases) {
        Value const value = root.at(c.index);
        EXPECT_EQ(value.is_integer(), c.is_integer) << c.index;
        EXPECT_EQ(value.integer(), c.integer) << c.index;
        EXPECT_EQ(value.int32(), c.int32) << c.index;
    }
    // 1e2 gave no integer above, but it can still be read as a number.
    EXPECT_EQ(root.at(4).number(), 100.0);
}

TEST(DocumentValue, TextForm)
{
    Document document = parsed(R"([57,1.5,-2.50E+3,12345678901234567890123,"Gök \"x\"",true,false,null,)"
                               R"( {"a" : [1, 2.0], "b":"ü"} , [ ] ])");
    // Numbers keep their spelling, even one with 23 digits that no int64 holds. A string on its
    // own comes out decoded and without quotes, while arrays and objects come out as JSON without
    // whitespace, where the letter in "b" is escaped again.
    char const* const expected[] = {
        "57",   "1.5",   "-2.50E+3", "12345678901234567890123",       "G\xC3\xB6k \"x\"",
        "true", "false", "null",     R"({"a":[1,2.0],"b":"\u00FC"})", "[]",
    };
    Value const root = document.root();
    // The loop indexes the expected texts by the array's size, so the two must agree first.
    ASSERT_EQ(root.size(), std::size(expected));
    for (std::size_t i = 0; i < root.size(); ++i)
        EXPECT_EQ(root.at(i).text_form(), expected[i]) << i;
}

TEST(DocumentValue, ScalarRoots)
{
    // Each temporary document lasts until the end of its statement, which is long enough for the
    // read. Spaces around the root are dropped, but those inside the quotes belong to the string.
    EXPECT_EQ(parsed(" 42 ").root().integer(), 42);
    EXPECT_EQ(parsed(" \" a b \" \n").root().string(), " a b ");
    EXPECT_TRUE(parsed("null").root().is_null());
}

TEST(WriteValue, RoundTripKeepsOrderAndAppliesTheTextRule)
{
    // The source is deliberately not in the form the Writer uses: it has whitespace, lower-case
    // hex digits, a raw emoji and an escaped slash. Only the spelling may change; members stay in
    // their order and the values stay equal.
    std::string const source
        = "[ {\"ID\": 3, \"KucukUrl\": \"\", \"KeyA\": \"Gece \\u00f6\", \"Z\": [1.25, -7, null, false]},\n"
          "  {\"emoji\": \"\xF0\x9F\x98\x80\", \"tab\": \"a\\tb\", \"slash\": \"\\/\"} ]";
    Document document = parsed(source);
    Writer writer;
    write_value(writer, document.root());
    // Taking the text also empties the writer, which lets the same one serve for the second pass
    // below.
    std::string const written = writer.take();
    EXPECT_EQ(written,
              R"([{"ID":3,"KucukUrl":"","KeyA":"Gece \u00F6","Z":[1.25,-7,null,false]},)"
              R"({"emoji":"\uD83D\uDE00","tab":"a\tb","slash":"/"}])");

    // Writing what was read back gives the same text again.
    Document again = parsed(written);
    write_value(writer, again.root());
    EXPECT_EQ(writer.take(), written);
}

}
}
