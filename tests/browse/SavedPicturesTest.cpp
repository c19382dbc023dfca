// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Pictures and catalogs kept on disk between runs: a second start draws its first screen from the
// disk before the server answers anything, and without a connection the saved pictures can be
// browsed, marked offline, with the retry still there.
#include "catalog/OfflineBrowsing.h"
#include "PictureServer.h"

#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "usecases/FavouritePins.h"
#include "catalog/VeritabaniManager.h"
#include "usecases/Settings.h"
#include "platform/engine/TextLabel.h"
#include "platform/store/DiskCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

namespace {

// The tiles of the home grid that show their thumbnail.
std::size_t tiles_with_thumbnails(GameManager& m)
{
    return std::count_if(m.AnaResimlerListe.begin(), m.AnaResimlerListe.end(), [](auto const& cell) {
        ImageSelect* tile = tile_of(cell);
        return tile && has_thumbnail(*tile);
    });
}

// A first run that fills the disk cache with the catalog and the thumbnails on screen.
std::size_t first_run(AppHarness& app)
{
    EXPECT_TRUE(start_with_pictures(app, "Menu", 30));
    EXPECT_TRUE(settle_grid(app, app.manager().AnaResimlerListe));
    std::size_t const shown = tiles_with_thumbnails(app.manager());
    EXPECT_GT(shown, 0u);
    return shown;
}

}

// A second start shows the catalog the server answers now (it went from 30 pictures to 10), not
// the kept one; the kept thumbnails are drawn at once and each checked with the server once in
// the run.
TEST(SavedPictures, ASecondStartShowsTheCatalogOfThisStartAndChecksKeptThumbnailsOnce)
{
    AppHarness app;
    first_run(app);
    app.server().reply("GET", AppHarness::catalog_path("Menu"),
                       StubHttpServer::Reply::bytes(catalog_of(10), "application/json"));
    app.server().clear_requests();
    app.relaunch("Menu");
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.sayim == 10 && tiles_with_thumbnails(m) > 0; }));
    auto* offline = OfflineBrowsing::of(app.host().scene());
    EXPECT_FALSE(offline && offline->object().shown());
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    auto requests = app.server().requests();
    std::map<std::string, int> asked;
    for (auto const& r : requests) {
        if (r.path.find("Small%20(") != std::string::npos)
            ++asked[r.path];
    }
    EXPECT_FALSE(asked.empty()) << "kept thumbnails are checked with the server";
    for (auto const& [path, times] : asked)
        EXPECT_EQ(times, 1) << path << " asked for more than once in the run";
}

TEST(SavedPictures, WithoutAConnectionTheSavedPicturesCanBeBrowsedOffline)
{
    AppHarness app;
    std::size_t const shown = first_run(app);

    app.settings().probe = AppHarness::refused_address();
    app.server().stop();
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    // The kept catalog stands in for the one the server cannot give: its saved pictures at once.
    ASSERT_TRUE(app.host().run_until([&] { return tiles_with_thumbnails(m) >= shown; }));
    EXPECT_FALSE(m.InternetYokPanel->shown());
    auto* offline = OfflineBrowsing::of(app.host().scene());
    ASSERT_TRUE(offline && offline->object().shown());
    EXPECT_EQ(offline->text->text, "Server not reached: " + std::to_string(shown) + " saved pictures");
    ASSERT_FALSE(m.AnaResimlerListe.empty());
    EXPECT_TRUE(m.AnaResimlerListe.front()->active());
    EXPECT_EQ(m.AnaResimlerListe.size(), shown) << "only what the cache holds is in the grid";
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_EQ(tiles_with_thumbnails(m), shown);

    // The retry stays; failing again keeps the saved pictures on screen.
    app.host().tap("OfflineRetryButton");
    ASSERT_TRUE(app.host().run_until([&] { return !m.routine_running("InternetKonturolButton"); }));
    EXPECT_FALSE(m.InternetYokPanel->shown());
    EXPECT_EQ(offline->text->text, "Still offline: " + std::to_string(shown) + " saved pictures");
}

TEST(SavedPictures, TheFavouritesPicturesArePinnedInTheCache)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 5));
    GameManager& m = app.manager();
    m.Orjinaldatabase = { 3 };
    m.FavoriyiTekrarGunclele();
    auto& cache = app.platform().parts().cache;
    std::string const server = app.settings().server;
    for (auto size : { protocol::PictureSize::Thumbnail, protocol::PictureSize::Full })
        EXPECT_TRUE(cache.pinned(FavouritePins::picture_url(server, m.UygulamaAdim, protocol::Layout::Phone, size, 3)));
    EXPECT_FALSE(cache.pinned(FavouritePins::picture_url(server, m.UygulamaAdim, protocol::Layout::Phone,
                                                         protocol::PictureSize::Thumbnail, 4)));
}

// A kept catalog that is no catalog (an error page the server once sent with 200, a damaged
// file) that the server confirms is dropped: the app asks the server again and shows its
// catalog, and keeps that instead. Asked for the changes since it first, the server names none:
// they cannot be applied to it, and the whole catalog is asked for (and confirmed).
TEST(SavedPictures, AKeptCopyThatIsNoCatalogIsAskedForAgain)
{
    AppHarness app;
    first_run(app);
    std::string const address = app.manager().Veritabani->URl;
    // The app's cache writes on its worker: what it still has to write would land after the copy
    // made behind its back.
    app.engine().service<store::DiskCache>().flush();
    {
        store::DiskCache kept(store::DiskCache::folder_in(app.dir() / "cache"), std::uint64_t { 500 } * 1024 * 1024);
        kept.store(address, "<html>maintenance</html>", "\"old\"");
    }
    app.server().on("GET", AppHarness::catalog_path("Menu"), [](StubHttpServer::Request const& r) {
        if (r.query == "since=%22old%22")
            return StubHttpServer::Reply::bytes(R"({"tag":"\"old\"","count":0,"changes":[]})", "application/json");
        if (r.header("If-None-Match") == "\"old\"")
            return StubHttpServer::Reply::text("", 304);
        return StubHttpServer::Reply::bytes(catalog_of(30), "application/json");
    });
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(app.host().run_until([&] { return app.manager().sayim == 30; }));
    EXPECT_TRUE(app.host().logged("the changes do not add up (the kept copy is no whole catalog)"));
    EXPECT_TRUE(app.host().logged("the kept copy is no catalog; asking the server"));
    auto again = app.engine().service<store::DiskCache>().find(address);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::string(again->bytes.begin(), again->bytes.end()), catalog_of(30));
}

// The server answers an error for the catalog: the kept one is shown whole, and the offline bar
// says why.
TEST(SavedPictures, AServerErrorShowsTheKeptCatalogWithTheBarSayingSo)
{
    AppHarness app;
    first_run(app);
    app.server().reply("GET", AppHarness::catalog_path("Menu"), 503, "down for maintenance");
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.sayim == 30; }));
    auto* offline = OfflineBrowsing::of(app.host().scene());
    ASSERT_TRUE(offline && offline->object().shown());
    EXPECT_EQ(offline->text->text, "Server error (HTTP 503): showing the saved catalog");
}
