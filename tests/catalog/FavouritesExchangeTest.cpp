// The More panel's favourites file line: export writes the shown layout's favourites, import merges
// a document into them and rebuilds the liked grid on screen; a bad file changes nothing.
#include "browse/PictureServer.h"
#include "catalog/FavouritesExchange.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/services/overlays/NoticeBoard.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(notices.shown(),
              (std::vector<std::string> { "Imported 2 favourites (1 already there, 1 not in this collection)" }));
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 4, 2, 9, 1 }));
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[4,2,9,1]");
    std::vector<std::string> liked;
    for (auto const& cell : m.BegenilenResimlerListe)
        liked.push_back(cell->name);
    EXPECT_EQ(liked, (std::vector<std::string> { "4", "2", "9", "1" }));
}
