// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The section swipe bar: sideways swipes over the section area move to the neighbouring section
// with no wrap-around, lock the bar for 0.5 s and then publish the section; the marker bar glides
// at a constant speed from the previous target; the section buttons and the category tiles move
// it too.
#include "SectionGridSupport.h"

#include "browse/CubukEfekt.h"
#include "browse/MenuGecis.h"
#include "platform/engine/Engine.h"
#include "support/TestHost.h"
#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>

namespace lumora::testing {
namespace {

using engine::Object;
using engine::Vec2;

constexpr char const* popular_script = "/Sorgular/PopuplerTumResimler.php";

struct SwipeBar : ::testing::Test {
    AppHarness app;

    void SetUp() override
    {
        app.serve_catalog("Menu", catalog_of(one_to(20)));
        app.server().reply("POST", popular_script, 200, "3;1;");
        serve_thumbnails(app);
        app.start("Menu");
        ASSERT_TRUE(app.settle());
    }
    GameManager& m() { return app.manager(); }
    MenuGecis& gecis() { return *app.host().object("Sections").get<MenuGecis>(); }
    CubukEfekt& bar() { return *app.host().object("cubukEfekt").get<CubukEfekt>(); }
    Object* bar_target() { return bar().StopKonum.get(); }
    Object* marker(char const* name) { return app.host().scene().find_any(name); }

    // The one section panel shown, or "" when it is not exactly one.
    std::string shown_section()
    {
        std::string shown;
        for (char const* name : { "Category", "Home", "Popular", "Random", "Begenilenler" }) {
            if (app.host().scene().find_any(name)->shown())
                shown += shown.empty() ? name : "+";
        }
        return shown;
    }
    // A drag over the middle of the section area, in window pixels (x right, y down).
    void swipe(float dx, float dy = 0) { app.host().drag("Sections", dx, dy); }
    void enter_by_button(char const* button)
    {
        app.host().tap(button);
        app.host().advance(0.1);
    }
};

TEST_F(SwipeBar, StartsReadyOnHomeAndStoresTheSectionAs1)
{
    EXPECT_TRUE(gecis().HareketET);
    EXPECT_EQ(MenuGecis::MevcutAdresNo, 1);
    EXPECT_EQ(app.platform().prefs().get_int("MevcutAdresNo", 0), 1);
    EXPECT_EQ(bar_target(), marker("EfektHome"));
    EXPECT_EQ(gecis().Select.get(), marker("Select"));
    EXPECT_TRUE(marker("Select")->active());
    app.host().advance(0.1);
    EXPECT_NEAR(bar().position().x, marker("EfektHome")->rect().center().x, 0.5);
    EXPECT_NEAR(bar().position().y, marker("EfektHome")->rect().center().y, 0.5);
}

TEST_F(SwipeBar, ASwipeLeftFromHomeEntersPopularAndPublishesItHalfASecondLater)
{
    swipe(-240);
    EXPECT_EQ(shown_section(), "Popular");
    EXPECT_FALSE(marker("Select")->shown());
    EXPECT_EQ(bar_target(), marker("EfektPopiler"));
    EXPECT_EQ(gecis().AnlikDeger, 2);
    EXPECT_FALSE(gecis().HareketET);

    app.host().advance(0.45);
    EXPECT_EQ(m().MevcutIDNo, 1);
    app.host().advance(0.1);
    EXPECT_EQ(m().MevcutIDNo, 2);
    EXPECT_TRUE(gecis().HareketET);
    ASSERT_TRUE(app.host().run_until([&] { return !m().PopilerMevcutResimIDListem.empty(); }));
    EXPECT_EQ(app.server().count("POST", popular_script), 1u);
    EXPECT_EQ(shown_pictures(m().PopilerResimlerListe), (std::vector<std::int32_t> { 3, 1 }));
}

TEST_F(SwipeBar, AtTheEndsThereIsNoWrapAroundButTheBarStillLocks)
{
    // In random, a swipe left leads nowhere; a second one, and even a swipe right, within the
    // lock are ignored: they schedule nothing of their own.
    enter_by_button("RandomButton");
    ASSERT_EQ(m().MevcutIDNo, 3);
    double const drag_start = app.engine().time();
    swipe(-240);
    EXPECT_EQ(shown_section(), "Random");
    EXPECT_FALSE(gecis().HareketET);
    EXPECT_EQ(gecis().AnlikDeger, 3);
    swipe(-240);
    swipe(240);
    ASSERT_LT(app.engine().time(), drag_start + 0.2 + 0.5);
    EXPECT_EQ(shown_section(), "Random") << "ignored while locked";
    app.host().advance(drag_start + 0.2 + 0.55 - app.engine().time());
    EXPECT_EQ(m().MevcutIDNo, 3);
    EXPECT_TRUE(gecis().HareketET);
    EXPECT_FALSE(gecis().call_pending("GecikmeliKapat"));

    // In categories, a swipe right leads nowhere; once unlocked, a swipe left enters home and
    // rebuilds its grid with every picture.
    enter_by_button("CategoryButton");
    ASSERT_EQ(m().MevcutIDNo, 0);
    swipe(240);
    EXPECT_EQ(shown_section(), "Category");
    EXPECT_EQ(gecis().AnlikDeger, 0);
    app.host().advance(0.55);
    EXPECT_EQ(m().MevcutIDNo, 0);
    app.host().clear_log();
    swipe(-240);
    EXPECT_EQ(shown_section(), "Home");
    EXPECT_TRUE(app.host().logged("Hepsi Yenilendi."));
    EXPECT_EQ(bar_target(), marker("EfektHome"));
    app.host().advance(0.55);
    EXPECT_EQ(m().MevcutIDNo, 1);
}

TEST_F(SwipeBar, OnlySidewaysSwipesCount)
{
    struct Case {
        char const* name;
        float dx, dy;
        std::string section;
        bool locks;
    };
    Case const cases[] = {
        { "40 degrees from the horizontal", -200, 168, "Home", false },
        { "straight down", 0, 240, "Home", false },
        { "29 degrees", -200, 110, "Popular", true },
        { "right, from home", 240, 0, "Category", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        enter_by_button("HomeButton");
        app.host().advance(0.6);
        ASSERT_EQ(m().MevcutIDNo, 1);
        swipe(c.dx, c.dy);
        EXPECT_EQ(shown_section(), c.section);
        EXPECT_EQ(gecis().HareketET, !c.locks);
        EXPECT_EQ(gecis().call_pending("GecikmeliKapat"), c.locks);
        app.host().advance(0.6);
    }
}

TEST_F(SwipeBar, ADragThatComesBackToItsStartIsNoSwipe)
{
    // Sideways and back: the drag points nowhere, so nothing is entered, locked or published.
    enter_by_button("PopularButton");
    m().MevcutIDNo = 2;
    auto& input = app.engine().input();
    Vec2 start = app.host().object("Sections").rect().center();
    input.pointer_down(start);
    app.host().frame();
    input.pointer_move(start + Vec2 { -150, 0 });
    app.host().frame();
    input.pointer_move(start);
    app.host().frame();
    input.pointer_up(start);
    app.host().frame();
    EXPECT_EQ(shown_section(), "Popular");
    EXPECT_TRUE(gecis().HareketET);
    app.host().advance(0.6);
    EXPECT_EQ(m().MevcutIDNo, 2);
}

TEST_F(SwipeBar, OfTwoSwipesAThirdOfASecondApartOnlyTheFirstActs)
{
    swipe(-240); // 0.2 s of dragging
    app.host().advance(0.1);
    swipe(-240);
    EXPECT_EQ(shown_section(), "Popular");
    EXPECT_EQ(bar_target(), marker("EfektPopiler"));
    app.host().advance(0.3);
    EXPECT_EQ(m().MevcutIDNo, 2);

    // Unlocked: the next one moves on to random and draws.
    swipe(-240);
    EXPECT_EQ(shown_section(), "Random");
    EXPECT_EQ(m().RasgeleMevcutResimIDListem.size(), 10u);
    EXPECT_EQ(bar_target(), marker("EfektRandom"));
    auto first = m().RasgeleMevcutResimIDListem;
    app.host().advance(0.6);
    swipe(240);
    app.host().advance(0.6);
    swipe(-240);
    EXPECT_EQ(shown_section(), "Random");
    EXPECT_NE(m().RasgeleMevcutResimIDListem, first) << "every entry draws again";
}

TEST_F(SwipeBar, SectionButtonsAndCategoryTilesMoveTheBarToTheirSection)
{
    enter_by_button("PopularButton");
    EXPECT_EQ(bar_target(), marker("EfektPopiler"));
    ASSERT_TRUE(app.host().run_until([&] { return !m().PopilerMevcutResimIDListem.empty(); }));
    EXPECT_EQ(shown_pictures(m().PopilerResimlerListe), (std::vector<std::int32_t> { 3, 1 }));

    enter_by_button("RandomButton");
    EXPECT_EQ(bar_target(), marker("EfektRandom"));
    auto first = shown_pictures(m().RandomResimlerListe);
    EXPECT_EQ(first.size(), 10u);
    enter_by_button("RandomButton");
    EXPECT_NE(shown_pictures(m().RandomResimlerListe), first);

    enter_by_button("LikedButton");
    EXPECT_EQ(bar_target(), marker("EfektRandom")) << "the liked pictures have no marker";

    enter_by_button("CategoryButton");
    EXPECT_EQ(bar_target(), marker("EfektCatagoriy"));
    app.host().tap("AllPhotoObjeB");
    EXPECT_EQ(shown_section(), "Home");
    EXPECT_EQ(bar_target(), marker("EfektHome"));
    EXPECT_EQ(app.server().count("POST", popular_script), 1u);
}

TEST_F(SwipeBar, ASectionChosenDuringTheLockIsTheOnePublished)
{
    // A section button tapped right after a swipe.
    swipe(-240);
    ASSERT_EQ(shown_section(), "Popular");
    app.host().tap("RandomButton");
    app.host().advance(0.6);
    EXPECT_EQ(shown_section(), "Random");
    EXPECT_EQ(m().MevcutIDNo, 3) << "not the section of the swipe before the tap";
    EXPECT_EQ(bar_target(), marker("EfektRandom"));

    // A category tile tapped right after a swipe: it brings home into view.
    swipe(240);
    ASSERT_EQ(shown_section(), "Popular");
    app.host().tap("CategoryButton");
    app.host().tap("AllPhotoObjeB");
    app.host().advance(0.6);
    EXPECT_EQ(shown_section(), "Home");
    EXPECT_EQ(m().MevcutIDNo, 1);
    EXPECT_EQ(bar_target(), marker("EfektHome"));

    // Without a swipe under way a button leaves the swipe bar's own number alone.
    app.host().tap("PopularButton");
    EXPECT_EQ(gecis().AnlikDeger, 1);
}

TEST_F(SwipeBar, ClosingTheViewerKeepsTheSectionEnteredBySwipe)
{
    // A panel kept from a button chosen before the swipe must not come back under the section the
    // swipe entered when the viewer closes.
    auto open_and_close = [&] {
        ASSERT_TRUE(app.host().run_until([&] { return shown_pictures(m().PopilerResimlerListe).size() == 2; }));
        app.host().frames(2);
        app.host().tap(*m().PopilerResimlerListe[0]);
        ASSERT_TRUE(m().ResimDetayMenu->active());
        app.host().tap("GeriButton");
        ASSERT_FALSE(m().ResimDetayMenu->active());
    };
    enter_by_button("PopularButton");
    open_and_close();
    enter_by_button("HomeButton");
    app.host().advance(0.6);
    swipe(-240);
    ASSERT_EQ(shown_section(), "Popular");
    app.host().advance(0.6);
    open_and_close();
    EXPECT_EQ(shown_section(), "Popular");
    EXPECT_EQ(m().AcikKalacakMenu.get(), app.host().scene().find_any("Popular"));
}

TEST_F(SwipeBar, TheHitTestLogsTheTagOfTheTopmostBodyOfTheMaskedLayers)
{
    ASSERT_TRUE(
        app.host().run_until([&] { return !m().AnaResimlerListe.empty() && m().AnaResimlerListe[0]->active(); }));
    app.host().advance(0.5);
    Object& cell = *m().AnaResimlerListe[0];
    cell.tag = "Resim";
    cell.layer = 3;
    app.host().object("TetikleyiciObje").tag = "Bolge"; // the zone under the grid
    struct Case {
        char const* name;
        Object* at;
        std::uint32_t mask;
        char const* logged;
    };
    Case const cases[] = {
        { "the cell's layer", &cell, 1u << 3, "Resim" },
        { "every layer: the cell lies on top", &cell, ~0u, "Resim" },
        { "the zone's layer only", &cell, 1u << 0, "Bolge" },
        { "a layer with nothing there", &cell, 1u << 5, "resimyok" },
        { "no body under a title button", &app.host().object("HomeButton"), ~0u, "resimyok" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        app.engine().input().pointer_move(c.at->visible_rect().center());
        app.host().frame();
        gecis().layerMask = c.mask;
        app.host().clear_log();
        gecis().TiklaGelsin();
        EXPECT_EQ(app.host().log(), std::vector<std::string> { c.logged });
    }
}

// The marker bar alone, on a clock of 0.02 s frames: markers 100 units apart on a line.
struct MarkerBar : ::testing::Test {
    engine::Engine engine;
    engine::TestHost host { engine, 0.02 };
    CubukEfekt* bar = nullptr;
    Object* markers[4] {};

    void SetUp() override
    {
        engine.scenes().register_scene("Bar", [this](engine::Scene& scene) {
            for (int i = 0; i < 4; ++i) {
                markers[i] = &scene.root().add_child("Marker" + std::to_string(i));
                markers[i]->layout = engine::RectSpec::box({ 0, 0 }, 40, 4, { 100.f + 100.f * i, 50 });
            }
            Object& o = scene.root().add_child("cubukEfekt");
            o.layout = engine::RectSpec::box({ 0, 0 }, 40, 4);
            bar = &o.add<CubukEfekt>();
            bar->StartKonum = markers[1];
            bar->StopKonum = markers[1];
        });
        host.start("Bar");
        host.frame();
    }
    float x() const { return bar->position().x; }
};

TEST_F(MarkerBar, GlidesAtConstantSpeedFromThePreviousTargetAndRests)
{
    EXPECT_FLOAT_EQ(x(), 200);
    EXPECT_FLOAT_EQ(bar->position().y, 50);

    bar->HedefeGit(markers[2]);
    struct Step {
        double after;
        float x;
    };
    for (Step s : { Step { 0.1, 225 }, Step { 0.1, 250 }, Step { 0.2, 300 }, Step { 0.6, 300 } }) {
        host.advance(s.after);
        EXPECT_NEAR(x(), s.x, 0.01) << "at " << engine.time();
    }
    EXPECT_FLOAT_EQ(bar->position().y, 50);

    // The same target again changes nothing, not even the start of the move.
    float started = bar->startTime;
    bar->HedefeGit(markers[2]);
    EXPECT_EQ(bar->startTime, started);

    // A new target mid-move: the next move begins at the target of the unfinished one.
    bar->HedefeGit(markers[0]);
    host.advance(0.2);
    EXPECT_NEAR(x(), 250, 0.01);
    bar->HedefeGit(markers[3]);
    EXPECT_EQ(bar->StartKonum.get(), markers[0]);
    EXPECT_FLOAT_EQ(bar->Uzaklik, 300);
    host.frame();
    EXPECT_NEAR(x(), 105, 0.01);
    host.advance(0.18);
    EXPECT_NEAR(x(), 150, 0.01);
    host.advance(1.2);
    EXPECT_NEAR(x(), 400, 0.01);
}

TEST(MarkerBarAtRest, StaysOnItsMarkerWhenTheWindowIsResized)
{
    engine::Engine engine;
    engine::TestHost host { engine, 0.02 };
    Object* marker = nullptr;
    CubukEfekt* bar = nullptr;
    engine.scenes().register_scene("Bar", [&](engine::Scene& scene) {
        marker = &scene.root().add_child("Marker");
        marker->layout = engine::RectSpec::box({ 0.25f, 0.5f }, 40, 4);
        Object& o = scene.root().add_child("cubukEfekt");
        o.layout = engine::RectSpec::box({ 0, 0 }, 40, 4);
        bar = &o.add<CubukEfekt>();
        bar->StartKonum = marker;
        bar->StopKonum = marker;
    });
    host.start("Bar");
    host.frames(2);
    ASSERT_TRUE(bar->hedefeVarildi);
    EXPECT_NEAR(bar->position().x, marker->rect().center().x, 0.01);

    engine.set_screen_size(1000, 500);
    host.frames(2);
    EXPECT_NEAR(marker->rect().center().x, 250, 0.01);
    EXPECT_NEAR(bar->position().x, 250, 0.01);
    EXPECT_NEAR(bar->position().y, 250, 0.01);
}

}
}
