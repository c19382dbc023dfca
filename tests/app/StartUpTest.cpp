// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The controller's start-up in both layouts: identity, title, orientation, the UI variant, and the
// favourites: seeded on the first run, read on the next, never lost to a bad file.
#include "actions/Sesler.h"
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "scenes/MainScene.h"
#include "platform/engine/ImageView.h"
#include "platform/gfx/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using lumora::GameManager;
using lumora::engine::Orientation;
using lumora::testing::AppHarness;
using lumora::testing::TempDir;
namespace fs = std::filesystem;

namespace {

using Ids = std::vector<std::int32_t>;

// Marks the installation as seeded, with these favourites files in the data folder.
void installed(AppHarness& app, char const* phone, char const* tablet)
{
    app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
    if (phone)
        app.dir().write("data/Favori.json", phone);
    if (tablet)
        app.dir().write("data/FavoriYatay.json", tablet);
}

}

TEST(StartUp, IdentityTitleAndOrientationOfEachLayout)
{
    struct Case {
        char const* scene;
        char const* view_word;
        Orientation orientation;
    };
    for (Case c : { Case { "Menu", "PhoneFull", Orientation::Portrait },
                    Case { "Yatay", "PhoneYatay", Orientation::LandscapeLeft } }) {
        SCOPED_TRACE(c.scene);
        AppHarness app;
        app.settings().link = "https://store.example/lumora";
        app.start(c.scene);
        ASSERT_TRUE(app.settle());
        GameManager& m = app.manager();
        EXPECT_EQ(m.UygulamaAdim, "Lumora");
        EXPECT_EQ(m.OyunGorunum, c.view_word);
        ASSERT_TRUE(m.OyunAdiTxt);
        EXPECT_EQ(m.OyunAdiTxt->text, "Lumora Wallpaper");
        EXPECT_EQ(m.MevcutIDNo, 1);
        EXPECT_EQ(m.Link, "https://store.example/lumora");
        EXPECT_EQ(app.engine().orientation(), c.orientation);
    }
}

// The first run writes the seed, re-serialised by our writer, into both files whatever the layout,
// and keeps the favourites in memory empty; the store remembers it.
TEST(StartUp, FirstRunSeedsBothFilesInEachLayout)
{
    for (char const* scene : { "Menu", "Yatay" }) {
        SCOPED_TRACE(scene);
        TempDir assets;
        assets.write("Data/Favori.json", "[ 5 , \"7\", \"D\xC3\xBCne\" ]\n");
        AppHarness app;
        app.assets_dir = assets.path();
        app.start(scene);
        ASSERT_TRUE(app.settle());

        EXPECT_EQ(app.dir().read("data/Favori.json"), "[5,\"7\",\"D\\u00FCne\"]");
        EXPECT_EQ(app.dir().read("data/FavoriYatay.json"), "[5,\"7\",\"D\\u00FCne\"]");
        EXPECT_EQ(app.platform().prefs().get_int("OrjinalVeri"), 1);
        EXPECT_TRUE(app.manager().Orjinaldatabase.empty());
    }
}

// An existing favourites file survives the first run's seeding (a lost store must not erase it):
// it is read at once, so the next rewrite of the file (opening a picture does one) keeps it.
TEST(StartUp, FirstRunKeepsAnExistingFavouritesFile)
{
    for (char const* scene : { "Menu", "Yatay" }) {
        SCOPED_TRACE(scene);
        bool const phone = std::string(scene) == "Menu";
        AppHarness app;
        app.dir().write(phone ? "data/Favori.json" : "data/FavoriYatay.json", "[42,\"43\"]");
        app.start(scene);
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.dir().read(phone ? "data/FavoriYatay.json" : "data/Favori.json"), "[]");
        EXPECT_EQ(app.platform().prefs().get_int("OrjinalVeri"), 1);
        EXPECT_EQ(app.manager().Orjinaldatabase, (Ids { 42, 43 }));

        app.manager().FavoriyiTekrarGunclele();
        EXPECT_EQ(app.dir().read(phone ? "data/Favori.json" : "data/FavoriYatay.json"), "[42,43]");
        app.relaunch(scene);
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.manager().Orjinaldatabase, (Ids { 42, 43 }));
    }
}

// Each layout reads only its own file on later runs; digit strings read like numbers.
TEST(StartUp, SecondRunReadsTheLayoutsOwnFile)
{
    AppHarness app;
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    app.dir().write("data/Favori.json", "[3,\"4\",12]");
    app.dir().write("data/FavoriYatay.json", "[\"8\"]");

    app.relaunch("Yatay");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.manager().Orjinaldatabase, (Ids { 8 }));
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.manager().Orjinaldatabase, (Ids { 3, 4, 12 }));
    EXPECT_NE(app.manager().itemData, nullptr);
}

TEST(StartUp, SeededButMissingFileStartsEmpty)
{
    AppHarness app;
    installed(app, nullptr, "[5]");
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.manager().Orjinaldatabase.empty());
    EXPECT_FALSE(fs::exists(app.data() / "Favori.json"));
}

// Elements that are not picture numbers are skipped, one log line each; the rest are kept.
TEST(StartUp, BadFavouritesElementsAreSkipped)
{
    AppHarness app;
    installed(app, R"([3,"x",4,1.5,null,"9",{"a":1}])", nullptr);
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.manager().Orjinaldatabase, (Ids { 3, 4, 9 }));
    for (char const* skipped : { "element 1 (x)", "element 3 (1.5)", "element 4 (null)", "element 6 ({\"a\":1})" })
        EXPECT_TRUE(app.host().logged(skipped)) << skipped;
    EXPECT_FALSE(app.host().logged("element 0 "));
    EXPECT_EQ(app.dir().read("data/Favori.json"), R"([3,"x",4,1.5,null,"9",{"a":1}])");
}

// A file that does not hold a JSON array is moved aside whole (numbered when the name is taken)
// and the favourites start empty, so the next write cannot erase it.
TEST(StartUp, UnreadableFavouritesFileIsKeptAside)
{
    for (char const* content : { "[3,4", "{\"3\":4}", "" }) {
        SCOPED_TRACE(content);
        AppHarness app;
        installed(app, content, nullptr);
        app.dir().write("data/Favori.json.unreadable", "older");
        app.start("Menu");
        ASSERT_TRUE(app.settle());
        EXPECT_TRUE(app.manager().Orjinaldatabase.empty());
        EXPECT_FALSE(fs::exists(app.data() / "Favori.json"));
        EXPECT_EQ(app.dir().read("data/Favori.json.unreadable"), "older");
        EXPECT_EQ(app.dir().read("data/Favori.json.unreadable.1"), content);
        EXPECT_TRUE(app.host().logged("kept aside as " + (app.data() / "Favori.json.unreadable.1").string()));
    }
}

TEST(StartUp, AndroidVariantRestoredAfterIos)
{
    AppHarness app;
    app.start("Menu");
    GameManager& m = app.manager();
    auto& root = app.host().scene().root();
    auto& a1 = root.add_child("A1");
    auto& a2 = root.add_child("A2");
    auto& i1 = root.add_child("I1");
    m.AndroidListe = { &a1, &a2 };
    m.IOSListe = { &i1 };
    m.ButtonAndroid();
    EXPECT_TRUE(a1.shown() && a2.shown() && !i1.shown());
    m.ButtonIOS();
    EXPECT_TRUE(!a1.shown() && !a2.shown() && i1.shown());
    m.ButtonAndroid();
    EXPECT_TRUE(a1.shown() && a2.shown() && !i1.shown());
}

TEST(StartUp, SetIOSWiewShowsTheViewersCurrentTexture)
{
    AppHarness app;
    app.start("Menu");
    GameManager& m = app.manager();
    auto& root = app.host().scene().root();
    auto& viewer = root.add_child("Viewer").add<lumora::engine::ImageView>();
    auto& ios = root.add_child("IosView").add<lumora::engine::ImageView>();
    viewer.texture = lumora::gfx::make_texture(lumora::gfx::Image::filled(2, 2, 1, 2, 3));
    m.SelecetZoomImage = &viewer;
    m.IOSWiewImage = &ios;
    m.SetIOSWiew();
    EXPECT_EQ(ios.texture, viewer.texture);
}

// The controller takes the sound component of its own object at load.
TEST(StartUp, TakesTheSoundComponentOfItsObject)
{
    AppHarness app;
    app.start("Menu");
    app.engine().scenes().register_scene("Menu", [](lumora::engine::Scene& s) {
        lumora::scenes::build_main_scene(s, true);
        s.find_any("GameManager")->add<lumora::Sesler>();
    });
    app.engine().scenes().load("Menu");
    app.host().frame();
    GameManager& m = app.manager();
    ASSERT_TRUE(m.SesObjem);
    EXPECT_EQ(&m.SesObjem->object(), &m.object());
}
