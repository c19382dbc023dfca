// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The full-screen viewer against a local server on the virtual clock: opening a picture, paging by
// drag with the angle rule and the slides, what is fetched ahead, replies that arrive late, the
// full-size picture, and the activity count with its display.
#include "browse/ImageSelect.h"
#include "browse/MenuGecis.h"
#include "browse/PictureServer.h"
#include "browse/ResimOlay.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "platform/store/PrefsStore.h"
#include "platform/text/Culture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;
using namespace std::chrono_literals;

namespace {

std::string thumbnail_of(std::int32_t id)
{
    return "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(" + std::to_string(id) + ").jpg";
}

ResimOlay& viewer(AppHarness& app) { return *app.manager().OlayScript; }

ImageSelect& selected(AppHarness& app) { return *app.manager().SeciliResim; }

float stored_count(AppHarness& app) { return app.platform().prefs().get_float("ToplamIlerleme"); }

// A grid of `count` pictures in "Menu", every thumbnail in place.
void open_grid(AppHarness& app, int count)
{
    ASSERT_TRUE(start_with_pictures(app, "Menu", count));
    ASSERT_TRUE(settle_grid(app, app.manager().AnaResimlerListe));
}

// Taps the tile at a grid position and waits for its details and full-size picture.
void open_at(AppHarness& app, std::size_t position)
{
    ImageSelect& tile = tile_at(app.manager().AnaResimlerListe, position);
    app.host().tap(tile.object());
    ASSERT_TRUE(app.manager().ResimDetayMenu->active());
    ASSERT_TRUE(app.host().run_until([&] {
        return !tile.routine_running(ImageSelect::details_routine)
            && !viewer(app).routine_running("BuyukboyResmiIndir");
    }));
}

// A drag over the viewer picture by window pixels (x right, y down), then the slide's end.
void swipe(AppHarness& app, float dx, float dy)
{
    app.host().drag("SelecetZoomImage", dx, dy);
    app.host().advance(ResimOlay::transition_seconds + 0.05);
}

}

// With one picture nothing pages, in either direction; every drag end still counts.
TEST(Viewer, OnePictureGridPagesNothingButCountsEachDrag)
{
    AppHarness app;
    open_grid(app, 1);
    open_at(app, 0);
    ImageSelect* only = &selected(app);
    EXPECT_EQ(stored_count(app), 1);
    swipe(app, -200, 0);
    swipe(app, 200, 0);
    EXPECT_EQ(&selected(app), only);
    EXPECT_TRUE(viewer(app).HareketET);
    EXPECT_TRUE(app.host().logged("Saga"));
    EXPECT_EQ(stored_count(app), 3);
}

// A drag pages only within 30 degrees of the horizontal: left is forward, right is backward.
TEST(Viewer, DragAnglesDecideThePage)
{
    struct Case {
        float dx, dy;
        std::int32_t position_after;
    };
    Case const cases[] = {
        { -100, 100, 2 }, // normalised y about -0.71: too steep
        { -100, 50, 3 },  // about -0.45: forward
        { 100, -50, 1 },  // up and right: backward
        { 0, -100, 2 },   // straight up
        { 100, 0, 1 },
    };
    AppHarness app;
    open_grid(app, 5);
    for (Case c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        open_at(app, 2);
        swipe(app, c.dx, c.dy);
        EXPECT_EQ(selected(app).SiraNO, c.position_after);
        EXPECT_EQ(viewer(app).MevcutResimSiraNO, c.position_after);
        // The pager keeps its drags: the section behind the viewer neither changes nor locks.
        EXPECT_TRUE(app.host().scene().find_any("Home")->shown());
        EXPECT_TRUE(app.host().object("Sections").get<MenuGecis>()->HareketET);
        app.manager().GeriButtons();
        app.host().frame();
    }
}

// Paging fetches the next neighbour ahead (forward: the one after, backward: the one before),
// except the grid's first picture, which is never fetched ahead.
TEST(Viewer, PagingFetchesTheNeighbourAheadButNeverPositionZero)
{
    AppHarness app;
    // What is checked is that the viewer asks again; the disk cache would answer it without a request.
    app.settings().cache_mb = 0;
    open_grid(app, 5);
    GameManager& m = app.manager();
    auto count_of = [&](std::size_t position) {
        return app.server().count(thumbnail_of(tile_at(m.AnaResimlerListe, position).ImageNO));
    };
    ASSERT_EQ(count_of(0), 1u);
    open_at(app, 3);

    swipe(app, 150, 0); // onto 2: position 1 is fetched again
    EXPECT_EQ(selected(app).SiraNO, 2);
    EXPECT_TRUE(app.server().wait_for_count(thumbnail_of(tile_at(m.AnaResimlerListe, 1).ImageNO), 2));

    swipe(app, 150, 0); // onto 1: position 0 stays as it is
    EXPECT_EQ(selected(app).SiraNO, 1);
    swipe(app, -150, 0); // onto 2 forward: position 3 is fetched again
    EXPECT_EQ(selected(app).SiraNO, 2);
    EXPECT_TRUE(app.server().wait_for_count(thumbnail_of(tile_at(m.AnaResimlerListe, 3).ImageNO), 2));
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_EQ(count_of(0), 1u);
}

// The details of a picture the user has paged away from update that tile only: the labels and the
// like button keep showing the open picture.
TEST(Viewer, LateDetailsOfAPagedAwayPictureStayOffScreen)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(3));
    serve_pictures(app.server());
    auto late = StubHttpServer::gate();
    serve_details(app.server(), [late](std::int32_t id) {
        if (id == 2)
            return StubHttpServer::Reply::text("999;Late;Late;Late").held_by(late);
        std::string n = std::to_string(id);
        return StubHttpServer::Reply::text(std::to_string(100 + id) + ";A" + n + ";B" + n + ";C" + n);
    });
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));

    open_at(app, 0);     // picture 3
    swipe(app, -150, 0); // onto picture 2, whose details are slow
    ImageSelect& slow = selected(app);
    ASSERT_EQ(slow.ImageNO, 2);
    swipe(app, 150, 0); // back onto picture 3
    ASSERT_EQ(selected(app).ImageNO, 3);
    ASSERT_TRUE(app.host().run_until([&] { return !selected(app).routine_running(ImageSelect::details_routine); }));
    EXPECT_EQ(m.KeyA->text, "A3");

    late->open();
    ASSERT_TRUE(app.host().run_until([&] { return !slow.routine_running(ImageSelect::details_routine); }));
    EXPECT_EQ(slow.BegeniSayisi, 999);
    EXPECT_EQ(slow._KeyA, "Late");
    EXPECT_EQ(m.KeyA->text, "A3");
    EXPECT_EQ(m.KeyBegeniSayisi->text, "103");
    EXPECT_TRUE(m.begeniButton->usable);
}

// A page slides the two transition views across while the controls are locked; at the end the
// views go, the controls come back, and the viewer shows the new picture.
TEST(Viewer, PageSlidesWhileTheControlsAreLocked)
{
    AppHarness app;
    open_grid(app, 3);
    open_at(app, 0);
    ResimOlay& v = viewer(app);
    float width = v.BuImage->object().rect().w;

    app.host().drag("SelecetZoomImage", -150, 0);
    app.host().advance(ResimOlay::transition_seconds / 2);
    ASSERT_TRUE(v.YeniResimGeri->object().active());
    ASSERT_FALSE(v.BirinciResim->object().active());
    float out_x = v.BirinciResimGeri->object().rect().x - v.BuImage->object().rect().x;
    float in_x = v.YeniResimGeri->object().rect().x - v.BuImage->object().rect().x;
    EXPECT_LT(out_x, -0.2f * width);
    EXPECT_GT(in_x, 0.2f);
    EXPECT_LT(in_x, 0.8f * width);
    EXPECT_FALSE(v.HareketET);
    EXPECT_FALSE(v.GeriButtonbool);
    EXPECT_FALSE(v.GeriButton->usable);
    EXPECT_FALSE(v.KeyAButton->usable);
    EXPECT_FALSE(v.KeyBButton->object().get<engine::PointerTrigger>()->enabled);

    app.host().advance(ResimOlay::transition_seconds);
    EXPECT_FALSE(v.YeniResimGeri->object().active());
    EXPECT_FALSE(v.BirinciResimGeri->object().active());
    EXPECT_TRUE(v.HareketET);
    EXPECT_TRUE(v.GeriButtonbool);
    EXPECT_TRUE(v.GeriButton->usable);
    EXPECT_TRUE(v.KeyCButton->object().get<engine::PointerTrigger>()->enabled);
    EXPECT_EQ(v.BirinciResimGeri->texture, shown(tile_at(app.manager().AnaResimlerListe, 1)))
        << "the views are filled again for the new picture";

    // Reloading the neighbours in the middle of a slide unlocks paging only.
    app.host().drag("SelecetZoomImage", -150, 0);
    ASSERT_FALSE(v.HareketET);
    v.YandakiResimleriCek();
    EXPECT_TRUE(v.HareketET);
    EXPECT_FALSE(v.GeriButtonbool);
    EXPECT_EQ(v.BuImage->texture, shown(selected(app)));
}

// Paging onto a tile that was never triggered sets it up and selects it by delayed calls; the
// slide outlasts both, so paging on is only possible once they have run.
TEST(Viewer, SlideOutlastsTheDelayedCallsOfAnUntriggeredTile)
{
    AppHarness app;
    open_grid(app, 30);
    GameManager& m = app.manager();
    ImageSelect& next = tile_at(m.AnaResimlerListe, 9);
    ASSERT_FALSE(next.BilgilerVerildi) << "below the view";
    open_at(app, 8);

    app.host().drag("SelecetZoomImage", -150, 0);
    EXPECT_EQ(m.SeciliResim.get(), &next);
    EXPECT_TRUE(next.call_pending("ResmeTikla"));
    EXPECT_TRUE(next.call_pending("DetayGelsin"));
    EXPECT_TRUE(next.BilgilerVerildi);
    app.host().advance(0.32);
    EXPECT_FALSE(next.call_pending("ResmeTikla"));
    EXPECT_FALSE(next.call_pending("DetayGelsin"));
    EXPECT_FALSE(viewer(app).HareketET) << "still sliding after both calls";
    EXPECT_EQ(m.SeciliResim.get(), &next);
    ASSERT_TRUE(app.host().run_until([&] { return viewer(app).HareketET; }));
    EXPECT_TRUE(has_thumbnail(next));
}

// Before its thumbnail arrives a tapped tile opens on the loading picture; the full-size picture
// replaces it once downloaded, and the viewer lets go of it when it pages away and when it closes.
TEST(Viewer, FullSizePictureReplacesTheThumbnailAndIsLetGoOf)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(3));
    std::string full = png_bytes(90, 160, 200, 120, 60);
    std::string small = png_bytes(18, 32, 60, 120, 200);
    bool thumbnails_answer = false;
    app.server().on_prefix("GET", "/WallpaperPhotos/", [&](StubHttpServer::Request const& r) {
        if (r.path.find("Small%20(") == std::string::npos)
            return StubHttpServer::Reply::bytes(full, "image/png");
        return thumbnails_answer ? StubHttpServer::Reply::bytes(small, "image/png") : StubHttpServer::Reply::never();
    });
    serve_details(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.TetikleyiciObje->shown(); }));
    app.host().frames(2);

    ImageSelect& first = tile_at(m.AnaResimlerListe, 0);
    app.host().tap(first.object());
    ResimOlay& v = viewer(app);
    EXPECT_EQ(v.BuImage->texture, first.placeholder);
    for (auto const& action : m.EylemListesi)
        EXPECT_TRUE(action->active()) << action->name;
    ASSERT_TRUE(app.host().run_until([&] { return v.BuImage->texture && v.BuImage->texture->width() == 90; }));
    std::weak_ptr<gfx::Texture const> first_full = v.BuImage->texture;

    swipe(app, -150, 0);
    EXPECT_TRUE(first_full.expired()) << "paging away lets go of the full-size picture";
    ASSERT_TRUE(app.host().run_until([&] { return v.BuImage->texture && v.BuImage->texture->width() == 90; }));
    std::weak_ptr<gfx::Texture const> second_full = v.BuImage->texture;

    m.EylemListesi[1]->hide();
    m.GeriButtons();
    app.host().frame();
    EXPECT_TRUE(second_full.expired()) << "closing lets go of it too";

    thumbnails_answer = true;
    app.host().tap(first.object());
    EXPECT_TRUE(m.EylemListesi[1]->active()) << "every opening shows the actions again";
}

// The count in memory starts from the stored total; the viewer's showing and every drag end add
// one, a drag during a slide included.
TEST(Viewer, ActivityCountGrowsWithShowsAndDragEnds)
{
    AppHarness app;
    open_grid(app, 4);
    app.platform().prefs().set_float("ToplamIlerleme", 10);
    open_at(app, 0);
    app.host().drag("SelecetZoomImage", -150, 0);
    app.host().drag("SelecetZoomImage", -150, 0); // during the slide: counted, not paged
    EXPECT_EQ(selected(app).SiraNO, 1);
    app.host().advance(ResimOlay::transition_seconds);
    swipe(app, -150, 0);
    EXPECT_EQ(selected(app).SiraNO, 2);
    EXPECT_EQ(stored_count(app), 14);
    EXPECT_EQ(viewer(app).ToplamIlerleme, 14);
}

// The activity display: the bar, "%" with the percentage in the culture's number format, and the
// level name, which stays as it was between the bands.
TEST(Viewer, ActivityDisplayShowsPercentageAndLevel)
{
    struct Case {
        float stored;
        char const* culture;
        char const* percent;
        char const* level;
        float fill;
    };
    Case const cases[] = {
        { 97, "en-US", "%19.4", "?", 0.194f }, { 100, "en-US", "%20", "Experienced", 0.2f },
        { 600, "en-US", "%120", "Best", 1 },   { 37, "tr-TR", "%7,4", "Beginner", 0.074f },
        { 0, "en-US", "%0", "Beginner", 0 },
    };
    AppHarness app;
    open_grid(app, 1);
    ResimOlay& v = viewer(app);
    for (Case c : cases) {
        SCOPED_TRACE(c.percent);
        text::set_current_culture({ c.culture, c.culture });
        app.platform().prefs().set_float("ToplamIlerleme", c.stored);
        v.ZekaText->text = "?";
        v.IlerlemeDurumGuncelemesi();
        EXPECT_EQ(v.IlerlemeText->text, c.percent);
        EXPECT_EQ(v.ZekaText->text, c.level);
        EXPECT_FLOAT_EQ(v.SliderImage->fill, c.fill);
    }
    text::set_current_culture({ "en-US", "en-US" });
}

// Paging far through a grid keeps the thumbnails of the tiles in view behind the viewer and of the
// pictures next to the open one; a tile paged past outside the view lets its thumbnail go, and is
// fetched again when paging comes back to it.
TEST(Viewer, TilesPagedPastOutsideTheViewLetTheirThumbnailsGo)
{
    AppHarness app;
    open_grid(app, 40);
    GameManager& m = app.manager();
    // A position the grid holds no cell for holds no thumbnail either.
    auto holds = [&](std::size_t position) {
        ImageSelect* tile = tile_of(m.AnaResimlerListe[position]);
        return tile && tile->KucukHafizaTexture != nullptr;
    };
    open_at(app, 0);
    for (int i = 0; i < 25; ++i)
        swipe(app, -150, 0);
    ASSERT_EQ(selected(app).SiraNO, 25);
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    EXPECT_TRUE(holds(0)) << "in view behind the viewer";
    EXPECT_TRUE(holds(2));
    for (std::size_t position : { 24u, 25u, 26u })
        EXPECT_TRUE(holds(position)) << position << " is the open picture or next to it";
    for (std::size_t position : { 15u, 18u, 22u, 23u })
        EXPECT_FALSE(holds(position)) << position << " was paged past outside the view";
    swipe(app, 150, 0);
    swipe(app, 150, 0); // onto 23: 22 is fetched ahead again
    ASSERT_EQ(selected(app).SiraNO, 23);
    ASSERT_TRUE(app.host().run_until([&] { return holds(22); }));
}

// The grid holds cells only near its view, yet the viewer pages on past them: each page shows the
// next picture, its cell set up when the viewer comes to it, and the cells the grid holds stay
// those of its window and of the open picture's neighbours, however far the viewer goes.
TEST(Viewer, PagesFarBeyondTheCellsTheGridHolds)
{
    AppHarness app;
    open_grid(app, 100);
    GameManager& m = app.manager();
    std::size_t const window = m.HomeResimKonum->child_count();
    ASSERT_LT(window, 40u);
    open_at(app, 0);
    for (int page = 1; page <= 45; ++page) {
        swipe(app, -150, 0);
        ASSERT_EQ(selected(app).SiraNO, page);
        EXPECT_EQ(selected(app).ImageNO, 100 - page);
        EXPECT_EQ(selected(app).object().parent(), m.HomeResimKonum.get());
        EXPECT_LE(m.HomeResimKonum->child_count(), window + 7) << "page " << page;
    }
    ASSERT_TRUE(app.host().run_until([&] { return !viewer(app).routine_running("BuyukboyResmiIndir"); }));
    ASSERT_TRUE(viewer(app).BuImage->texture);
    EXPECT_NE(viewer(app).BuImage->texture, selected(app).placeholder) << "the full size came for a cell set up late";
    swipe(app, 150, 0);
    EXPECT_EQ(selected(app).SiraNO, 44);
    EXPECT_EQ(selected(app).ImageNO, 56);
}
