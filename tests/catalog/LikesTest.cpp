// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Likes and favourites against a local server: the heart, the title texts, the like scripts and
// the favourites file of each layout.
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "platform/engine/Scene.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "support/DiskFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A second run of an installation: seeded already, with these favourites files.
void installed(AppHarness& app, char const* phone, char const* tablet)
{
    app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
    if (phone)
        app.dir().write("data/Favori.json", phone);
    if (tablet)
        app.dir().write("data/FavoriYatay.json", tablet);
}

ImageSelect& tile_with(GameManager& m, std::int32_t id)
{
    for (auto const& o : m.AnaResimlerListe)
        if (tile_of(o)->ImageNO == id)
            return *tile_of(o);
    throw std::logic_error("no tile of picture " + std::to_string(id));
}

// Opens a picture in the viewer and waits for its details.
void open(AppHarness& app, ImageSelect& tile)
{
    app.host().tap(tile.object());
    ASSERT_TRUE(app.manager().ResimDetayMenu->active());
    ASSERT_TRUE(app.host().run_until([&] { return !tile.routine_running(ImageSelect::details_routine); }));
}

bool likes_done(AppHarness& app) { return !app.manager().routine_running("ResmiBegenss"); }

}

// Two taps on the heart of a picture that was not a favourite: like, then unlike, each with its
// heart, title text and script; the shown count follows; the file ends as it started.
TEST(Likes, TwoTapsLikeThenUnlike)
{
    AppHarness app;
    installed(app, "[]", nullptr);
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    open(app, tile_with(m, 3));
    EXPECT_EQ(m.KalpImages->texture, m.KalpYok);
    ASSERT_TRUE(m.KalpVar && m.KalpYok);

    app.host().tap("begeniButton");
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 3 }));
    EXPECT_EQ(m.KalpImages->texture, m.KalpVar);
    EXPECT_EQ(m.OyunAdiTxt->text, "Like");
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[3]");
    ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
    ASSERT_EQ(app.server().count("POST", "/Sorgular/BegenArt.php"), 1u);
    auto sent = app.server().requests();
    auto like
        = std::find_if(sent.begin(), sent.end(), [](auto const& r) { return r.path == "/Sorgular/BegenArt.php"; });
    EXPECT_EQ(like->form(), (StubHttpServer::Fields { { "ID", "3" }, { "taploadi", "Lumorafull" } }));
    EXPECT_EQ(m.BegenUrl, app.server().url("/Sorgular/BegenArt.php"));
    EXPECT_EQ(m.KeyBegeniSayisi->text, "104");

    app.host().clear_log();
    app.host().tap("begeniButton");
    EXPECT_TRUE(m.Orjinaldatabase.empty());
    EXPECT_EQ(m.KalpImages->texture, m.KalpYok);
    EXPECT_EQ(m.OyunAdiTxt->text, "No likes!");
    EXPECT_TRUE(app.host().logged("Zaten Favorilerde Ekli"));
    ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
    EXPECT_EQ(app.server().count("POST", "/Sorgular/BegenAzal.php"), 1u);
    EXPECT_EQ(m.KeyBegeniSayisi->text, "103");
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[]");

    m.GeriButtons();
    app.host().frame();
    EXPECT_EQ(m.OyunAdiTxt->text, "Lumora Wallpaper") << "closing the viewer gives the title back";
}

// Taking back a like sends the decrement only for a favourite; for any other picture it logs and
// changes nothing, on the server or on screen.
TEST(Likes, TakingBackOnlyUndoesALikeThatHappened)
{
    AppHarness app;
    installed(app, "[2]", nullptr);
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));

    open(app, tile_with(m, 3));
    app.host().clear_log();
    m.ResmiBegenmektenVazgec();
    app.host().frames(5);
    EXPECT_TRUE(app.host().logged("Zaten Favorilerd"));
    EXPECT_EQ(tile_with(m, 3).BegeniSayisi, 103);
    EXPECT_EQ(m.KeyBegeniSayisi->text, "103");
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 2 }));

    m.SeciliResim = &tile_with(m, 2);
    m.ResmiBegenmektenVazgec();
    EXPECT_TRUE(m.Orjinaldatabase.empty());
    ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
    EXPECT_EQ(app.server().count("POST", "/Sorgular/BegenAzal.php"), 1u);
    auto sent = app.server().requests();
    auto unlike
        = std::find_if(sent.begin(), sent.end(), [](auto const& r) { return r.path == "/Sorgular/BegenAzal.php"; });
    EXPECT_EQ(unlike->form_value("ID"), "2");
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[]");
}

// A like reply that arrives after the viewer closed in the liked section, whose rebuild destroyed
// the tile: nothing breaks and nothing changes on screen.
TEST(Likes, ReplyAfterTheLikedTileIsGone)
{
    AppHarness app;
    installed(app, "[2]", nullptr);
    app.serve_catalog("Menu", catalog_of(3));
    serve_pictures(app.server());
    serve_details(app.server());
    serve_likes(app.server(), 400ms);
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();

    app.host().tap("LikedButton");
    ASSERT_EQ(m.BegenilenResimlerListe.size(), 1u);
    ImageSelect& liked = tile_at(m.BegenilenResimlerListe, 0);
    ASSERT_TRUE(app.host().run_until([&] { return has_thumbnail(liked); }));
    open(app, liked);
    std::string count = m.KeyBegeniSayisi->text;

    app.host().tap("begeniButton");
    m.GeriButtons();
    app.host().frame();
    EXPECT_TRUE(m.BegenilenResimlerListe.empty());
    EXPECT_FALSE(m.SeciliResim);
    ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
    EXPECT_EQ(app.server().count("POST", "/Sorgular/BegenAzal.php"), 1u);
    EXPECT_EQ(m.KeyBegeniSayisi->text, count);
}

// A like reply for a picture the user has paged away from leaves the labels of the open picture.
TEST(Likes, ReplyForAPagedAwayPictureStaysOffScreen)
{
    AppHarness app;
    installed(app, "[]", nullptr);
    app.serve_catalog("Menu", catalog_of(3));
    serve_pictures(app.server());
    serve_details(app.server());
    serve_likes(app.server(), 400ms);
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    ImageSelect& liked = tile_with(m, 3);
    open(app, liked);

    app.host().tap("begeniButton");
    EXPECT_EQ(liked.BegeniSayisi, 104) << "the count changes at once";
    app.host().drag("SelecetZoomImage", -150, 0);
    ImageSelect& next = tile_with(m, 2);
    ASSERT_EQ(m.SeciliResim.get(), &next);
    ASSERT_TRUE(app.host().run_until([&] { return !next.routine_running(ImageSelect::details_routine); }));
    ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
    EXPECT_EQ(m.KeyBegeniSayisi->text, "102");
    EXPECT_EQ(m.KeyA->text, "A2");
}

// Liking 5, 9 and 7 and taking back 9 leaves 5 and 7, in the order they were liked.
TEST(Likes, FavouritesKeepTheOrderOfLiking)
{
    AppHarness app;
    installed(app, "[]", nullptr);
    ASSERT_TRUE(start_with_pictures(app, "Menu", 10));
    GameManager& m = app.manager();
    for (std::int32_t id : { 5, 9, 7, 9 }) {
        m.SeciliResim = &tile_with(m, id);
        m.ResmiBegen();
    }
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 5, 7 }));
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[5,7]");
}

// Another process (an import, a second window) rewrites the file while the scene runs: the watch
// takes its change in, keeping this scene's own like, and the next like builds on the result.
TEST(Likes, AnotherProcessesChangeToTheFileIsTakenInWhileTheSceneRuns)
{
    AppHarness app;
    installed(app, "[1, 2]", nullptr);
    ASSERT_TRUE(start_with_pictures(app, "Menu", 10));
    GameManager& m = app.manager();
    m.SeciliResim = &tile_with(m, 3);
    m.ResmiBegen();
    ASSERT_EQ(app.dir().read("data/Favori.json"), "[1,2,3]");

    app.dir().write("data/Favori.json", "[2,3,8]");
    EXPECT_TRUE(app.host().run_until([&] { return m.Orjinaldatabase == std::vector<std::int32_t> { 2, 3, 8 }; }));

    m.SeciliResim = &tile_with(m, 5);
    m.ResmiBegen();
    EXPECT_EQ(m.Orjinaldatabase, (std::vector<std::int32_t> { 2, 3, 8, 5 }));
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[2,3,8,5]");
}

// Each layout writes only its own file, and opening a picture writes it even without a like.
TEST(Likes, EachLayoutWritesOnlyItsOwnFile)
{
    struct Case {
        char const* scene;
        char const* own;
        char const* other;
    };
    for (Case c : { Case { "Menu", "data/Favori.json", "data/FavoriYatay.json" },
                    Case { "Yatay", "data/FavoriYatay.json", "data/Favori.json" } }) {
        SCOPED_TRACE(c.scene);
        AppHarness app;
        app.dir().write("data/prefs.json", R"({"OrjinalVeri":1})");
        app.dir().write(c.other, "[1, 2]");
        ASSERT_TRUE(start_with_pictures(app, c.scene, 3));
        GameManager& m = app.manager();
        ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
        EXPECT_FALSE(fs::exists(app.dir() / c.own));

        open(app, tile_with(m, 3));
        EXPECT_EQ(app.dir().read(c.own), "[]");
        app.host().tap("begeniButton");
        EXPECT_EQ(app.dir().read(c.own), "[3]");
        EXPECT_EQ(app.dir().read(c.other), "[1, 2]");
    }
}

// The file is replaced as a whole, never written over in place: a copy of the old file (a second
// name for it) keeps the old list, and no temporary file is left behind.
TEST(Likes, FavouritesFileIsReplacedWhole)
{
    AppHarness app;
    installed(app, "[1]", nullptr);
    fs::create_hard_link(app.dir() / "data/Favori.json", app.dir() / "data/Favori.before");
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    m.SeciliResim = &tile_with(m, 3);
    m.ResmiBegen();
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[1,3]");
    EXPECT_EQ(app.dir().read("data/Favori.before"), "[1]");
    std::vector<std::string> files;
    for (auto const& entry : fs::directory_iterator(app.dir() / "data"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> { "Favori.before", "Favori.json", "prefs.json" }));
}

// A like while the disk refuses the favourites file: it still reaches the server, the list stays
// in memory (a reloaded scene shows it), the user is told once, and the file gets the list as
// soon as the disk takes writes again, here at quit.
TEST(Likes, ALikeTheDiskRefusesIsKeptToldOnceAndWrittenLater)
{
    AppHarness app;
    installed(app, "[]", nullptr);
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    open(app, tile_with(m, 3));
    auto& notices = app.engine().service<services::NoticeBoard>();
    notices.clear();
    {
        FileSizeLimit full(1);
        app.host().tap("begeniButton");
        ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
        app.host().tap("begeniButton");
        app.host().tap("begeniButton");
        ASSERT_TRUE(app.host().run_until([&] { return likes_done(app); }));
        EXPECT_EQ(app.dir().read("data/Favori.json"), "[]");
        EXPECT_EQ(app.server().count("POST", "/Sorgular/BegenArt.php"), 2u);
        EXPECT_EQ(notices.shown(), (std::vector<std::string> { "Cannot save favourites: the disk is full" }));
        EXPECT_TRUE(app.host().logged("kept in memory"));

        app.engine().scenes().load("Menu");
        app.host().frame();
        EXPECT_EQ(app.manager().Orjinaldatabase, (std::vector<std::int32_t> { 3 }));
    }
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[]");
    app.relaunch("Menu");
    EXPECT_EQ(app.dir().read("data/Favori.json"), "[3]");
    EXPECT_EQ(app.manager().Orjinaldatabase, (std::vector<std::int32_t> { 3 }));
}
