// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The catalog download and reading, through the test host against a local server: which records a
// reply gives, what stops the reading, the count, and the address in both layouts.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/OpacityGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumora::GameManager;
using lumora::Resimler;
using lumora::testing::AppHarness;

namespace {

// The arguments go into the object as raw JSON text, unquoted and unescaped, so a caller can make
// a member the wrong type: likes "\"3\"" gives a quoted string, key_b "null" a JSON null, id "5.0"
// a fraction. A text value must therefore bring its own quotes, as the default for key_b does.
std::string element(std::string const& id, std::string const& likes = "0", std::string const& key_b = "\"Night\"")
{
    return R"({"ID":)" + id + R"(,"KucukUrl":"k","OrjinalUrl":"o","BegeniSayisi":)" + likes + R"(,"KeyA":"Sea","KeyB":)"
        + key_b + R"(,"KeyC":"Blue"})";
}

// Keeps the order and the repeats of the records, so comparing the result with a list checks both:
// two records with ID 5 give { 5, 5 }.
std::vector<std::int32_t> ids(std::vector<Resimler> const& records)
{
    std::vector<std::int32_t> out;
    out.reserve(records.size());
    for (auto const& r : records)
        out.push_back(r.ID);
    return out;
}

// One reply and the state expected after it. The name becomes part of the test's name, so it must
// be unique and hold just letters, digits and underscores.
struct CatalogCase {
    char const* name;
    std::string body;
    int status;
    // The records still held afterwards, in reply order. Those read before a stop stay, so this
    // can hold { 5 } while sayim is 0.
    std::vector<std::int32_t> ids;
    // The count is set by a read that reaches the end of the array. A stop leaves it at 0, while a
    // skipped row is merely left out: identifiers 3, 0, 7 give 2.
    std::int32_t sayim;
    char const* logged; // a fragment of the one line that explains a short read, or "" for none
};

class CatalogReading : public ::testing::TestWithParam<CatalogCase> { };

}

TEST_P(CatalogReading, RecordsAndCountAfterTheReply)
{
    CatalogCase const& c = GetParam();
    AppHarness app;
    // The reply has to be in place before the start, because the launch itself asks for the
    // catalog.
    app.serve_catalog("Menu", c.body, c.status);
    app.start("Menu");
    ASSERT_TRUE(app.settle());

    GameManager& manager = app.manager();
    EXPECT_EQ(ids(manager.Orjinaldata), c.ids);
    EXPECT_EQ(manager.sayim, c.sayim);
    // The loader keeps the reply's text whatever came of it, even the body of an HTTP 500 or one
    // that is not JSON.
    EXPECT_EQ(app.loader().SiteGelenVeri, c.body);
    // The home grid and the keyword index come only from a catalog read to its end.
    bool const built = c.sayim > 0;
    // Comparing with built checks both directions: after a stopped read the grid list and the
    // keyword list must be empty, even where Orjinaldata kept some records.
    EXPECT_EQ(!manager.IDAnaListe.empty(), built);
    EXPECT_EQ(!app.loader().BenzersizKeyListe.empty(), built);
    std::string const address = app.server().url(AppHarness::catalog_path("Menu"));
    // An empty string has '\0' as its first character, so cases with "" go to the else branch,
    // which demands that no line about this address was logged. The skipped-row cases log a line
    // although their catalog is built.
    if (*c.logged) {
        EXPECT_TRUE(app.host().logged(c.logged)) << c.logged;
        EXPECT_TRUE(app.host().logged("Catalog " + address));
    } else {
        EXPECT_FALSE(app.host().logged("Catalog " + address));
    }
}

// The number cases sit just outside the 32-bit range: 2147483648 is one above its maximum and
// -2147483649 one below its minimum. 5.0 is refused although its value is whole. Wrong types,
// missing members and nulls end the read at that element, while an identifier of 0 or less drops
// that row and goes on.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, CatalogReading,
    ::testing::Values(
        CatalogCase { "Good", "[" + element("5", "12") + "," + element("9") + "]", 200, { 5, 9 }, 2, "" },
        CatalogCase {
            "ExtraMembersAnyOrder",
            R"([{"KeyC":"Blue","Extra":[1,2],"KeyB":"Night","KeyA":"Sea","BegeniSayisi":3,"OrjinalUrl":"o","KucukUrl":"k","ID":8}])",
            200,
            { 8 },
            1,
            "" },
        CatalogCase {
            "DuplicateIdentifiersBothKept", "[" + element("5") + "," + element("5") + "]", 200, { 5, 5 }, 2, "" },
        CatalogCase { "QuotedLikeCountStops",
                      "[" + element("5") + "," + element("6", "\"3\"") + "," + element("7") + "]",
                      200,
                      { 5 },
                      0,
                      "element 1 \"BegeniSayisi\" is not an integer" },
        CatalogCase { "NullStops",
                      "[" + element("5") + "," + element("6", "0", "null") + "]",
                      200,
                      { 5 },
                      0,
                      "element 1 \"KeyB\" is missing" },
        CatalogCase { "MissingMemberStops",
                      R"([{"ID":4,"KucukUrl":"k","OrjinalUrl":"o","BegeniSayisi":1,"KeyA":"a","KeyB":"b"}])",
                      200,
                      {},
                      0,
                      "element 0 \"KeyC\" is missing" },
        CatalogCase {
            "IdentifierBeyondInt32Stops", "[" + element("2147483648") + "]", 200, {}, 0, "\"ID\" is not an integer" },
        CatalogCase { "LikeCountBelowInt32Stops",
                      "[" + element("5") + "," + element("6", "-2147483649") + "]",
                      200,
                      { 5 },
                      0,
                      "\"BegeniSayisi\" is not an integer" },
        CatalogCase { "FractionStops", "[" + element("5.0") + "]", 200, {}, 0, "\"ID\" is not an integer" },
        // One bad row costs only itself: the rest of the collection is built.
        CatalogCase { "ZeroIdentifierIsSkipped",
                      "[" + element("3") + "," + element("0") + "," + element("7") + "]",
                      200,
                      { 3, 7 },
                      2,
                      "element 1 \"ID\" is not positive; skipped" },
        CatalogCase { "NegativeIdentifierIsSkipped",
                      "[" + element("-4") + "," + element("6") + "]",
                      200,
                      { 6 },
                      1,
                      "element 0 \"ID\" is not positive; skipped" },
        CatalogCase { "NotJson", "<html>busy</html>", 200, {}, 0, "not JSON" },
        CatalogCase { "NotAnArray", R"({"ID":5})", 200, {}, 0, "not a JSON array" },
        CatalogCase { "EmptyArray", "[]", 200, {}, 0, "the catalog is empty" },
        CatalogCase { "ServerError", "internal error", 500, {}, 0, "HTTP 500" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(Catalog, RecordFieldsComeFromTheirMembers)
{
    AppHarness app;
    app.serve_catalog(
        "Menu",
        R"([{"ID":57,"KucukUrl":"s.jpg","OrjinalUrl":"","BegeniSayisi":-2,"KeyA":"Sky","KeyB":12,"KeyC":"D\u00fcne"}])");
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    // Asserted, not expected, since the next check indexes the first record.
    ASSERT_EQ(app.manager().Orjinaldata.size(), 1u);
    // A number in a text member becomes its decimal text.
    EXPECT_EQ(app.manager().Orjinaldata[0], Resimler(57, "s.jpg", "", -2, "Sky", "12", "D\xC3\xBCne"));
}

TEST(Catalog, OfflineGivesNoRecordsAndSaysWhy)
{
    AppHarness app;
    // Set before the start, so the launch's download already goes to the address that refuses
    // connections.
    app.settings().server = AppHarness::refused_address();
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.manager().Orjinaldata.empty());
    EXPECT_EQ(app.manager().sayim, 0);
    EXPECT_TRUE(app.host().logged("Catalog " + app.settings().server
                                  + "/WallpaperPhotos/LumoraPhotos/Phone.json gave no pictures"));
}

// The address holds the identity word and the layout's file, joined to the server address with its
// path prefix; the loader logs it.
TEST(Catalog, AddressInEachLayout)
{
    // The path is used twice: the stub server answers there, and the loader's address must match
    // it.
    struct Case {
        char const* scene;
        char const* prefix;
        char const* path;
    };
    // The last prefix ends in a slash and the expected path has a single one at that place, so the
    // join must not double it.
    for (Case c : { Case { "Menu", "", "/WallpaperPhotos/LumoraPhotos/Phone.json" },
                    Case { "Yatay", "", "/WallpaperPhotos/LumoraPhotos/Tablet.json" },
                    Case { "Menu", "/lumora/", "/lumora/WallpaperPhotos/LumoraPhotos/Phone.json" } }) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.prefix);
        // A new harness for each case, so the request count below belongs to one launch.
        AppHarness app;
        app.settings().server = app.server().base_url() + c.prefix;
        app.server().reply("GET", c.path, 200, "[" + element("5") + "]", "application/json");
        app.start(c.scene);
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.server().count("GET", c.path), 1u);
        EXPECT_EQ(app.loader().URl, app.server().url(c.path));
        EXPECT_TRUE(app.host().logged(app.loader().URl));
        // One record counted means the reply at exactly this path was fetched and read to its end.
        EXPECT_EQ(app.manager().sayim, 1);
    }
}

// The label and its opacity group share one object, and GecKapat is given nothing but the label
// through KatagoriButton, so it has to reach the group from there. Taps are switched off first;
// otherwise the final check could pass without GecKapat doing anything.
TEST(Catalog, GecKapatLetsTheCategoryLabelTakeTapsAgain)
{
    AppHarness app;
    app.start("Menu");
    auto& label_object = app.host().scene().root().add_child("CategoryLabel");
    auto& label = label_object.add<lumora::engine::TextLabel>();
    auto& group = label_object.add<lumora::engine::OpacityGroup>();
    group.receives_taps = false;
    app.manager().KatagoriButton = &label;
    app.loader().GecKapat();
    EXPECT_TRUE(group.receives_taps);
}
