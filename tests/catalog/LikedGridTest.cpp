// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The liked-pictures grid against a local server: its containers and notice, the order of the
// favourites, the rebuild when the viewer closes in it, and favourites the catalog no longer has.
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "browse/ResimOlay.h"
#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

namespace {

void installed_with(AppHarness& app, std::string const& scene, std::string const& favourites)
{
    app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
    app.dir().write(scene == "Menu" ? "data/Favori.json" : "data/FavoriYatay.json", favourites);
}

std::vector<std::string> names_of(ObjectList const& list)
{
    std::vector<std::string> names;
    for (auto const& o : list)
        names.push_back(o->name);
    return names;
}

std::vector<std::int32_t> positions_of(ObjectList const& list)
{
    std::vector<std::int32_t> positions;
    for (auto const& o : list)
        positions.push_back(tile_of(o)->SiraNO);
    return positions;
}

std::string ids_json(int count)
{
    std::string out = "[";
    for (int i = 1; i <= count; ++i)
        out += (i > 1 ? "," : "") + std::to_string(i);
    return out + "]";
}

}

// Fewer than 10 favourites use the short-list grid, 10 or more the scrolling one, in both
// layouts; none shows the notice.
TEST(LikedGrid, FavouriteCountChoosesTheContainer)
{
    struct Case {
        char const* scene;
        int count;
    };
    for (Case c :
         { Case { "Menu", 0 }, Case { "Menu", 9 }, Case { "Menu", 10 }, Case { "Yatay", 9 }, Case { "Yatay", 10 } }) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.count));
        AppHarness app;
        installed_with(app, c.scene, ids_json(c.count));
        ASSERT_TRUE(start_with_pictures(app, c.scene, 12));
        GameManager& m = app.manager();
        app.host().tap("LikedButton");
        EXPECT_TRUE(app.host().exists("Begenilenler"));
        EXPECT_FALSE(app.host().exists("Home"));
        EXPECT_EQ(m.AcikKalacakMenu->name, "Begenilenler");

        ASSERT_EQ(m.BegenilenResimlerListe.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(m.BegenilenVarmiYokmuTxt->object().active(), c.count == 0);
        if (c.count == 0) {
            EXPECT_EQ(m.BegenilenVarmiYokmuTxt->text, "No Favorite Pictures!");
            continue;
        }
        bool short_list = c.count < 10;
        Handle<Object> used = short_list ? m.BegenilenResimlerAz : m.BegenilenResimlerKonum;
        EXPECT_TRUE(used->active());
        EXPECT_FALSE((short_list ? m.BegenilenResimlerKonum : m.BegenilenResimlerAz)->shown());
        EXPECT_EQ(used->child_count(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(m.konum, used);
    }
}

// The tiles follow the order of liking, carry the catalog's like counts and load their
// thumbnails at once, with no trigger zone.
TEST(LikedGrid, TilesFollowTheOrderOfLiking)
{
    AppHarness app;
    installed_with(app, "Menu", "[30,5,17]");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 40));
    GameManager& m = app.manager();
    app.host().tap("LikedButton");
    EXPECT_EQ(names_of(m.BegenilenResimlerListe), (std::vector<std::string> { "30", "5", "17" }));
    EXPECT_EQ(positions_of(m.BegenilenResimlerListe), (std::vector<std::int32_t> { 0, 1, 2 }));
    EXPECT_EQ(tile_at(m.BegenilenResimlerListe, 0).BegeniSayisi, 130);
    EXPECT_TRUE(tile_at(m.BegenilenResimlerListe, 1).begenilenResim);
    ASSERT_TRUE(settle_grid(app, m.BegenilenResimlerListe));
    for (auto const& o : m.BegenilenResimlerListe)
        EXPECT_TRUE(has_thumbnail(*tile_of(o))) << o->name;
}

// Taking back a like in the viewer and closing it in the liked section leaves one tile fewer,
// numbered from 0 without gaps; closing it from another section leaves the liked grid alone.
TEST(LikedGrid, ClosingTheViewerInTheLikedSectionRebuildsIt)
{
    AppHarness app;
    installed_with(app, "Menu", "[3,1,2]");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    app.host().tap("LikedButton");
    ImageSelect& middle = tile_at(m.BegenilenResimlerListe, 1);
    ASSERT_TRUE(app.host().run_until([&] { return has_thumbnail(middle); }));
    app.host().tap(middle.object());
    ASSERT_TRUE(m.ResimDetayMenu->active());
    app.host().tap("begeniButton");
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 3, 2 }));
    EXPECT_EQ(m.BegenilenResimlerListe.size(), 3u) << "the grid changes when the viewer closes";

    app.host().tap("GeriButton");
    EXPECT_FALSE(m.ResimDetayMenu->active());
    EXPECT_EQ(names_of(m.BegenilenResimlerListe), (std::vector<std::string> { "3", "2" }));
    EXPECT_EQ(positions_of(m.BegenilenResimlerListe), (std::vector<std::int32_t> { 0, 1 }));

    Handle<Object> kept = m.BegenilenResimlerListe[0];
    app.host().tap("HomeButton");
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    app.host().tap(tile_at(m.AnaResimlerListe, 0).object());
    app.host().tap("GeriButton");
    EXPECT_TRUE(kept) << "closing from home leaves the liked tiles as they are";
}

// A favourite the catalog no longer has is left out with one log line; the tiles are numbered by
// their place in the grid, so paging reaches the next one.
TEST(LikedGrid, FavouriteMissingFromTheCatalogIsLeftOut)
{
    AppHarness app;
    installed_with(app, "Menu", "[3,99,1]");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    app.host().clear_log();
    app.host().tap("LikedButton");
    EXPECT_EQ(names_of(m.BegenilenResimlerListe), (std::vector<std::string> { "3", "1" }));
    EXPECT_EQ(positions_of(m.BegenilenResimlerListe), (std::vector<std::int32_t> { 0, 1 }));
    auto const& log = app.host().log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Favourite not in the catalog, left out: 99"), 1);

    ImageSelect& first = tile_at(m.BegenilenResimlerListe, 0);
    ASSERT_TRUE(settle_grid(app, m.BegenilenResimlerListe));
    app.host().tap(first.object());
    app.host().drag("SelecetZoomImage", -150, 0);
    app.host().advance(ResimOlay::transition_seconds + 0.05);
    EXPECT_EQ(m.SeciliResim->ImageNO, 1);
}
