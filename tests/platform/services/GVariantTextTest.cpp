/*
 * Pins down the contract of GVariantText::parse: text in GVariant's printed form goes in, and
 * either a tree of values or an error message comes out. The first test walks parsed trees through
 * at() and member(), reading leaves with string(), integer(), number() and flag(). The second
 * feeds in malformed or unsupported text and compares the whole message, so both wording and
 * position are part of the contract.
 */
#include "platform/services/wallpaper/GVariantText.h"

#include <gtest/gtest.h>

namespace lumora::services {
namespace {

using Kind = GVariantText::Value::Kind;

// Replies as gdbus 2.74 printed them here (against a private dbus-daemon), and the forms Mutter's
// replies use.
TEST(GVariantText, ReadsWhatGdbusPrints)
{
    {
        auto value = GVariantText::parse("(['org.freedesktop.DBus', ':1.1'],)\n");
        ASSERT_TRUE(value) << value.error();
        ASSERT_TRUE(value->is(Kind::Tuple));
        // The comma before the closing parenthesis marks a one-element tuple and adds no second,
        // empty element.
        ASSERT_EQ(value->size(), 1u);
        ASSERT_TRUE(value->at(0)->is(Kind::Array));
        EXPECT_EQ(value->at(0)->at(1)->string(), ":1.1");
    }
    {
        auto value = GVariantText::parse("({'ProcessID': <uint32 3533>, 'UnixUserID': <uint32 0>},)");
        ASSERT_TRUE(value) << value.error();
        auto const* dict = value->at(0);
        ASSERT_TRUE(dict && dict->is(Kind::Dict));
        EXPECT_EQ(dict->size(), 2u);
        // Neither the variant brackets nor the uint32 prefix is a level of the tree: the member is
        // read directly as an integer.
        EXPECT_EQ(dict->member("ProcessID")->integer(), 3533);
        EXPECT_EQ(dict->member("Missing"), nullptr);
    }
    {
        auto value = GVariantText::parse(
            "(uint32 2, @a(ss) [], [(-1920, 0, 1.25, uint32 1, false, [(\"it's\", 'a\\'b\\\\c\\u00e9')], @a{sv} {})], "
            "{'n': <int64 -5>, 'd': <-1.5e-3>, 'h': <byte 0x1f>, 'p': <objectpath '/a/b'>, 'b': <true>})");
        ASSERT_TRUE(value) << value.error();
        EXPECT_EQ(value->at(0)->integer(), 2);
        EXPECT_EQ(value->at(1)->size(), 0u);
        auto const* logical = value->at(2)->at(0);
        EXPECT_EQ(logical->at(0)->integer(), -1920);
        EXPECT_EQ(logical->at(2)->number(), 1.25);
        EXPECT_EQ(logical->at(4)->flag(), false);
        EXPECT_EQ(logical->at(5)->at(0)->at(0)->string(), "it's");
        EXPECT_EQ(logical->at(5)->at(0)->at(1)->string(), "a'b\\c\xc3\xa9");
        auto const* props = value->at(3);
        EXPECT_EQ(props->member("n")->integer(), -5);
        EXPECT_EQ(props->member("d")->number(), -1.5e-3);
        EXPECT_EQ(props->member("h")->integer(), 31);
        EXPECT_EQ(props->member("p")->string(), "/a/b");
        EXPECT_EQ(props->member("b")->flag(), true);
    }
}

TEST(GVariantText, RefusesWhatItDoesNotUnderstand)
{
    struct Case {
        char const* text;
        // Positions count from 1, and blanks are skipped first: in "(1 2)" the missing comma is
        // reported at the 2, character 4. Text that stops early is reported one past its end.
        char const* error;
    } const cases[] = {
        { "", "the text ends where a value should be at character 1" },
        { "('a',) x", "text after the value at character 8" },
        { "('a", "a string that does not end at character 4" },
        { "('a'", "expected \",\" at character 5" },
        { "(1 2)", "expected \",\" at character 4" },
        { "{'a' 1}", "expected \":\" at character 6" },
        { "<just 3>", "a value of a kind this reader does not take (just) at character 2" },
        { "b'bytes'", "a value of a kind this reader does not take (b) at character 1" },
        { "'\\q'", "an unknown escape at character 4" },
        { "1.2.3", "not a number at character 1" },
        { "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
          "]]]]]]]]]]]]]]]]]]]]]]]",
          "nested too deeply at character 66" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = GVariantText::parse(c.text);
        // A row that parses ends the whole test here, since error() needs a failed result; later
        // rows then don't run.
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error(), c.error);
    }
}

}
}
