// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The More panel's favourites file line: export writes the shown layout's favourites, import merges
// a document into them and rebuilds the liked grid on screen; a bad file changes nothing.
#include "browse/PictureServer.h"
#include "catalog/FavouritesExchange.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/services/overlays/NoticeBoard.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

TEST(FavouritesExchange, MorePanelExportsAndImportsTheShownLayoutsFavourites)
{
    AppHarness app;
    app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
    app.dir().write("data/Favori.json", "[4,2]");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 12));
    GameManager& m = app.manager();
    auto& notices = app.engine().service<services::NoticeBoard>();
    app.host().tap("OtherAppsButton");
    auto& path = *app.host().scene().find_any("FavouritesRow")->get<FavouritesExchange>()->path;

    path.set_text((app.dir() / "out.json").string());
    app.host().tap("ExportFavouritesButton");
    EXPECT_EQ(app.dir().read("out.json"), R"({"collection":"Lumora","set":"Phone","identifiers":[4,2]})");

    struct Case {
        char const* name;
        std::string content;
        char const* notice;
    };
    Case const cases[] {
        { "garbage", "{{{", "is not a favourites file: not JSON" },
        { "the other layout", R"({"collection":"Lumora","set":"Tablet","identifiers":[1]})",
          "holds Lumora Tablet favourites" },
    };
    for (auto const& c : cases) {
        notices.clear();
        path.set_text(app.dir().write("bad.json", c.content).string());
        app.host().tap("ImportFavouritesButton");
        ASSERT_TRUE(app.host().run_until([&] { return !notices.shown().empty(); })) << c.name;
        ASSERT_EQ(notices.shown().size(), 1u) << c.name;
        EXPECT_NE(notices.shown()[0].find(c.notice), std::string::npos) << c.name << ": " << notices.shown()[0];
        EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 4, 2 })) << c.name;
        EXPECT_EQ(app.dir().read("data/Favori.json"), "[4,2]") << c.name;
    }

    // With the liked section on screen, the imported pictures show at once, after the old ones.
    app.host().advance(8); // the notices go
    app.host().tap("OthersCloseButton");
    app.host().advance(1.5);
    app.host().tap("LikedButton");
    ASSERT_EQ(m.BegenilenResimlerListe.size(), 2u)
        << (m.AcikKalacakMenu ? m.AcikKalacakMenu->name : "none") << " others shown " << m.OthersPanel->shown()
        << app.host().log().size() << " " << (app.host().log().empty() ? "" : app.host().log().back());
    app.host().tap("OtherAppsButton");
    notices.clear();
    path.set_text(
        app.dir().write("theirs.json", R"({"collection":"Lumora","set":"Phone","identifiers":[2,9,77,1]})").string());
    app.host().tap("ImportFavouritesButton");
    ASSERT_TRUE(app.host().run_until([&] { return !notices.shown().empty(); }));
    EXPECT_EQ(notices.shown(),
              (std::vector<std::string> { "Imported 2 favourites (1 already there, 1 not in this collection)" }));
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 4, 2, 9, 1 }));
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[4,2,9,1]");
    std::vector<std::string> liked;
    for (auto const& cell : m.BegenilenResimlerListe)
        liked.push_back(cell->name);
    EXPECT_EQ(liked, (std::vector<std::string> { "4", "2", "9", "1" }));
}

// The field is Import's too: an Export to a file that is there asks first (the file stays), and the
// second press replaces it; the app's own favourites file is never written over. An Import reads on
// a worker thread, and a file too large for favourites is refused from its size.
TEST(FavouritesExchange, ExportAsksBeforeReplacingAndImportRefusesAHugeFile)
{
    AppHarness app;
    app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
    app.dir().write("data/Favori.json", "[4,2]");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 12));
    GameManager& m = app.manager();
    auto& notices = app.engine().service<services::NoticeBoard>();
    auto& path = *app.host().scene().find_any("FavouritesRow")->get<FavouritesExchange>()->path;
    app.host().tap("OtherAppsButton");

    std::string const theirs = app.dir().write("theirs.json", "from another machine").string();
    path.set_text(theirs);
    app.host().tap("ExportFavouritesButton");
    ASSERT_EQ(notices.shown().size(), 1u);
    EXPECT_NE(notices.shown()[0].find("exists already; press Export again to replace it"), std::string::npos)
        << notices.shown()[0];
    EXPECT_EQ(app.dir().read("theirs.json"), "from another machine");
    app.host().tap("ExportFavouritesButton");
    EXPECT_EQ(app.dir().read("theirs.json"), R"({"collection":"Lumora","set":"Phone","identifiers":[4,2]})");

    notices.clear();
    path.set_text((app.dir() / "data/Favori.json").string());
    app.host().tap("ExportFavouritesButton");
    app.host().tap("ExportFavouritesButton");
    ASSERT_EQ(notices.shown().size(), 2u);
    EXPECT_NE(notices.shown()[1].find("is in the app's own folder"), std::string::npos) << notices.shown()[1];
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[4,2]");

    notices.clear();
    auto const huge = app.dir().write("huge.json", "");
    std::filesystem::resize_file(huge, std::uintmax_t { 3 } << 30);
    path.set_text(huge.string());
    app.host().tap("ImportFavouritesButton");
    EXPECT_TRUE(notices.shown().empty()) << "the tap's frame does not wait for the read";
    ASSERT_TRUE(app.host().run_until([&] { return !notices.shown().empty(); }));
    EXPECT_NE(notices.shown()[0].find("too large (3221225472 bytes, at most 16777216)"), std::string::npos)
        << notices.shown()[0];
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 4, 2 }));
}
