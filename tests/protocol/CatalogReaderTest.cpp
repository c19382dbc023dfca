// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The one-pass catalog reader must read exactly what the document reader reads: the same records,
// the same stop at the same element with the same words, the same refusal of a text that is not
// a JSON array. Each case goes through both.
#include "protocol/CatalogReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumora;
using namespace lumora::protocol;

namespace {

bool same(Resimler const& a, Resimler const& b)
{
    return a.ID == b.ID && a.KucukUrl == b.KucukUrl && a.OrjinalUrl == b.OrjinalUrl && a.BegeniSayisi == b.BegeniSayisi
        && a.KeyA == b.KeyA && a.KeyB == b.KeyB && a.KeyC == b.KeyC;
}

std::string record(std::string const& id, std::string const& extra = {})
{
    return R"({"ID":)" + id
        + R"(,"KucukUrl":"s","OrjinalUrl":"o","BegeniSayisi":3,"KeyA":"Sea","KeyB":"Night","KeyC":"Blue")" + extra
        + "}";
}

}

TEST(CatalogReader, ReadsWhatTheDocumentReaderReads)
{
    std::vector<std::string> const texts = {
        "[" + record("1") + "," + record("2") + "]",
        "[]",
        " [ " + record("7") + " ] \n",
        // Members in another order, members no record has, escapes and non-ASCII text.
        R"([{"KeyC":"Bl\u00FCe","KeyB":"N\"ight","KeyA":"S\\ea","BegeniSayisi":-4,"OrjinalUrl":"o","KucukUrl":"\u00e7","ID":9,"x":[1],"y":null}])",
        "[" + record("3", R"(,"note":"ok","n":1.5e3,"b":true,"z":null)") + "]",
        // Texts by their text form: a number as written, true, false.
        R"([{"ID":5,"KucukUrl":12.50,"OrjinalUrl":true,"BegeniSayisi":0,"KeyA":false,"KeyB":"","KeyC":-0}])",
        // A bad element stops the reading there: each rule once.
        "[" + record("1") + "," + record("0") + "," + record("3") + "]",
        "[" + record("1") + "," + record("-2") + "]",
        "[" + record("1") + "," + record("1.0") + "]",
        "[" + record("1") + "," + record("1e2") + "]",
        "[" + record("2147483648") + "]",
        "[" + record("99999999999999999999") + "]",
        "[" + record("\"4\"") + "]",
        "[" + record("null") + "]",
        R"([{"ID":1,"KucukUrl":"s","OrjinalUrl":"o","BegeniSayisi":3,"KeyA":"Sea","KeyB":"Night"}])",
        R"([{"ID":1,"KucukUrl":null,"OrjinalUrl":"o","BegeniSayisi":3,"KeyA":"Sea","KeyB":"Night","KeyC":"Blue"}])",
        R"([{"ID":1,"KucukUrl":{"a":1},"OrjinalUrl":"o","BegeniSayisi":3,"KeyA":"Sea","KeyB":"Night","KeyC":"Blue"}])",
        "[" + record("1", R"(,"ID":2)") + "]",
        "[" + record("1") + ",5,\"text\"]",
        "[[" + record("1") + "]]",
        // Not an array, not JSON.
        record("1"),
        "",
        "   ",
        "[" + record("1") + "] x",
        "[" + record("1") + ",]",
        "[" + record("1"),
        "[\"\xC3\x28\"]",
        R"([{"ID":1,"KucukUrl":"s","OrjinalUrl":"o","BegeniSayisi":01,"KeyA":"Sea","KeyB":"Night","KeyC":"Blue"}])",
    };
    CatalogReader reader; // one reader for all: what one reading leaves must not reach the next
    for (std::string const& text : texts) {
        SCOPED_TRACE(text);
        std::string ours_text = text;
        std::vector<Resimler> ours { Resimler(77, "left", "over", 1, "a", "b", "c") };
        std::vector<Resimler> theirs;
        auto a = reader.read(ours_text, ours);
        auto b = read_catalog_by_document(text, theirs);
        EXPECT_EQ(ours_text, text);
        EXPECT_EQ(a.outcome, b.outcome);
        if (a.outcome == CatalogReader::Outcome::NotJson) {
            EXPECT_EQ(a.parse_error, b.parse_error);
        }
        EXPECT_EQ(a.stopped, b.stopped);
        EXPECT_EQ(a.stopped_at, b.stopped_at);
        EXPECT_EQ(a.problem, b.problem);
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_TRUE(same(ours[i], theirs[i])) << "record " << i;
    }
}

// The parser's buffers are several times the text's size: none of them outlive a reading, whether
// it read the text in one pass, handed it to the general reader, or found no JSON at all.
TEST(CatalogReader, GivesItsBuffersBackAfterEachReading)
{
    std::string large = "[";
    for (int id = 1; id <= 2000; ++id)
        large += (id > 1 ? "," : "") + record(std::to_string(id));
    large += "]";
    struct Case {
        char const* what;
        std::string text;
        std::size_t records;
    };
    std::vector<Case> const cases = {
        { "a well-formed catalog", large, 2000 },
        { "one that stops at a bad element", "[" + record("1") + "," + record("1.5") + "]", 1 },
        { "no JSON", "[" + record("1"), 0 },
    };
    CatalogReader reader;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        std::vector<Resimler> records;
        reader.read(text, records);
        EXPECT_EQ(records.size(), c.records);
        EXPECT_EQ(reader.held_bytes(), 0u);
    }
}
