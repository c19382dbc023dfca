// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/PrefsStore.h"

#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::store {
namespace {

using lumora::testing::TempDir;

// Writes preferences through one PrefsStore and reads them back through another on the same path,
// so the file alone carries state between the two. The tests cover the text written, reads with
// the wrong type, files that do not parse, members that cannot be held and writes that fail. Files
// live in a TempDir made by the test, so cases cannot see one another's data. The Log is one
// shared instance, which is why tests that count its lines clear it before they construct the
// store.
TEST(PrefsStore, ValuesSurviveANewInstance)
{
    TempDir dir;
    auto const file = dir / "prefs.json";
    {
        PrefsStore prefs(file);
        EXPECT_EQ(prefs.get_int("OrjinalVeri", 7), 7) << "absent keys read as the fallback";
        prefs.set_int("OrjinalVeri", 1);
        // The smallest int32 is written as a subtraction because 2147483648 does not fit an int,
        // so a plain negated literal would have a wider type.
        prefs.set_int("Negative", -2147483647 - 1);
        prefs.set_float("ToplamIlerleme", 2.0f);
        prefs.set_float("Fraction", 0.1f);
        prefs.set_text("Name", "Gök \"mavi\"\n");
        prefs.set_text("Gone", "soon");
        prefs.remove("Gone");
        EXPECT_TRUE(prefs.last_write_ok());
    }
    PrefsStore prefs(file);
    EXPECT_EQ(prefs.get_int("OrjinalVeri"), 1);
    EXPECT_EQ(prefs.get_int("Negative"), -2147483647 - 1);
    EXPECT_EQ(prefs.get_float("ToplamIlerleme"), 2.0f) << "a whole float stays a float";
    EXPECT_EQ(prefs.get_float("Fraction"), 0.1f);
    EXPECT_EQ(prefs.get_text("Name"), "Gök \"mavi\"\n");
    EXPECT_FALSE(prefs.has("Gone"));
    // Pins the exact text: keys are sorted rather than in the order set, non-ASCII letters are
    // escaped, and 2.0 keeps its point. Without the point it would come back as an integer, which
    // get_float answers with the fallback.
    EXPECT_EQ(
        dir.read("prefs.json"),
        R"({"Fraction":0.1,"Name":"G\u00F6k \"mavi\"\n","Negative":-2147483648,"OrjinalVeri":1,"ToplamIlerleme":2.0})");
}

TEST(PrefsStore, AnotherTypeReadsAsTheFallback)
{
    TempDir dir;
    PrefsStore prefs(dir / "prefs.json");
    prefs.set_int("Count", 3);
    prefs.set_text("Word", "12");
    prefs.set_float("Real", 1.5f);
    // Types are not converted on reading: the integer 3 is not widened to a float, and the text
    // "12" is not parsed as a number.
    EXPECT_EQ(prefs.get_float("Count", -1), -1);
    EXPECT_EQ(prefs.get_text("Count", "none"), "none");
    EXPECT_EQ(prefs.get_int("Word", -1), -1);
    EXPECT_EQ(prefs.get_int("Real", -1), -1);
    EXPECT_TRUE(prefs.has("Real"));
}

TEST(PrefsStore, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    struct Case {
        char const* name;
        char const* content;
    } const cases[] = {
        { "not JSON", "{\"SesDurum\":1" },
        { "empty", "" },
        { "not an object", "[1,2]" },
    };
    for (auto const& c : cases) {
        TempDir dir;
        auto const file = dir.write("prefs.json", c.content);
        // Takes the first backup name, so the store has to pick the next one, ".1", and leave the
        // earlier copy untouched.
        dir.write("prefs.json.unreadable", "an earlier copy");
        Log::instance().clear();
        PrefsStore prefs(file);
        EXPECT_FALSE(prefs.has("SesDurum")) << c.name;
        EXPECT_EQ(dir.read("prefs.json.unreadable.1"), c.content) << c.name;
        EXPECT_EQ(dir.read("prefs.json.unreadable"), "an earlier copy") << c.name;
        // Asserted rather than expected, because the next line indexes the first entry.
        ASSERT_EQ(Log::instance().lines().size(), 1u) << c.name;
        EXPECT_NE(Log::instance().lines()[0].find("prefs.json.unreadable.1"), std::string::npos) << c.name;

        prefs.set_int("SesDurum", 1);
        // The first store is still alive here, so the new value must already be in the file when
        // set_int returns.
        EXPECT_EQ(PrefsStore(file).get_int("SesDurum"), 1) << c.name;
    }
}

TEST(PrefsStore, MembersItCannotHoldAreSkippedOthersKept)
{
    TempDir dir;
    // 4294967296 is 2^32 and too big for an int32. Big, List and Nan account for the three log
    // lines expected below; of the two "Ok" members the first, 5, wins.
    auto const file = dir.write("prefs.json", R"({"Big":4294967296,"List":[1],"Flag":true,"Nan":null,"Ok":5,"Ok":6})");
    Log::instance().clear();
    PrefsStore prefs(file);
    EXPECT_EQ(prefs.get_int("Ok"), 5);
    EXPECT_FALSE(prefs.has("Big"));
    EXPECT_FALSE(prefs.has("List"));
    EXPECT_FALSE(prefs.has("Nan"));
    EXPECT_EQ(Log::instance().lines().size(), 3u);
}

TEST(PrefsStore, AFailedWriteIsReportedOnce)
{
    TempDir dir;
    // A regular file stands where the parent folder would be, so neither write below can succeed.
    dir.write("blocker", "a file where the folder should be");
    Log::instance().clear();
    PrefsStore prefs(dir / "blocker/prefs.json");
    prefs.set_int("A", 1);
    prefs.set_int("B", 2);
    EXPECT_FALSE(prefs.last_write_ok());
    EXPECT_EQ(prefs.get_int("B"), 2) << "the value is kept in memory";
    // Two failed writes leave one line, so a lasting fault does not fill the log.
    EXPECT_EQ(Log::instance().lines().size(), 1u);
}

}
}
