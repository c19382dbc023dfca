// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Moving between sections, the back key and the layout switch, through the test host against a
// local server.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/MenuGecis.h"
#include "browse/PictureServer.h"
#include "browse/ResimOlay.h"
#include "platform/engine/Scene.h"
#include "platform/gfx/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

namespace {

Object& panel_named(AppHarness& app, char const* name) { return *app.host().scene().find_any(name); }

// Gives every tile of a grid a thumbnail whose release is written down under the grid's name, so
// the order in which grids let go of their thumbnails can be read afterwards.
struct ReleaseRecorder {
    std::vector<std::string> released;

    void mark(ObjectList const& grid, std::string const& name)
    {
        for (auto const& o : grid) {
            ImageSelect* tile = tile_of(o);
            if (!tile)
                continue;
            gfx::TextureRef marked(new gfx::Texture(gfx::Image::filled(1, 1, 0, 0, 0)),
                                   [this, name](gfx::Texture const* t) {
                                       if (released.empty() || released.back() != name)
                                           released.push_back(name);
                                       delete t;
                                   });
            if (!tile->ThisImage)
                tile->ThisImage = tile->object().get<engine::ImageView>();
            tile->ThisImage->texture = marked;
            tile->KucukHafizaTexture = marked;
        }
    }
};

// Two tiles in a grid of a section whose builder is not part of this test.
void fill_grid(AppHarness& app, ObjectList& grid, char const* section)
{
    for (int i = 0; i < 2; ++i) {
        Object& cell = panel_named(app, section).add_child("Cell");
        auto& tile = cell.add<ImageSelect>();
        tile.ThisImage = &cell.add<engine::ImageView>();
        grid.emplace_back(&cell);
    }
}

}

// Each section choice records its panel, sets the section number, clears the search field where
// it should, and releases the other grids' thumbnails in its order before its last step.
TEST(Navigation, SectionChoicesReleaseTheOtherGridsInOrder)
{
    struct Case {
        char const* panel;
        std::int32_t section;
        bool clears_search;
        std::vector<std::string> released;
    };
    Case const cases[] = {
        { "Popular", 2, true, { "home", "random" } },
        { "Random", 3, true, { "home", "popular" } },
        { "Category", 0, true, { "random", "popular", "home" } },
        { "Home", 1, false, { "random", "popular", "home" } }, // the home grid goes back to the pool to be rebuilt
        { "Begenilenler", -1, false, {} },                     // -1: the section number stays
    };
    ReleaseRecorder recorder; // outlives the tiles, whose textures report to it
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 6));
    GameManager& m = app.manager();
    fill_grid(app, m.RandomResimlerListe, "Random");
    fill_grid(app, m.PopilerResimlerListe, "Popular");

    for (Case const& c : cases) {
        SCOPED_TRACE(c.panel);
        ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
        recorder.mark(m.RandomResimlerListe, "random");
        recorder.mark(m.PopilerResimlerListe, "popular");
        recorder.mark(m.AnaResimlerListe, "home");
        recorder.released.clear();
        std::size_t random_tiles = m.RandomResimlerListe.size();
        m.GirilenVeri->set_text("sky");
        m.NormalResim = true;
        app.host().clear_log();
        std::int32_t section = c.section < 0 ? m.MevcutIDNo : c.section;

        m.SeciliMenu(&panel_named(app, c.panel));
        EXPECT_EQ(m.AcikKalacakMenu.get(), &panel_named(app, c.panel));
        EXPECT_EQ(m.MevcutIDNo, section);
        EXPECT_EQ(m.GirilenVeri->text(), c.clears_search ? "" : "sky");
        EXPECT_EQ(recorder.released, c.released);
        EXPECT_EQ(m.NormalResim, std::string(c.panel) != "Category");
        EXPECT_EQ(app.host().logged("Hepsi Yenilendi."), std::string(c.panel) == "Home");
        EXPECT_EQ(m.RandomResimlerListe.size(), random_tiles) << "released grids keep their tiles";
    }
}

// Each section button shows its own panel and hides the other four.
TEST(Navigation, SectionButtonsShowTheirPanel)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    struct Case {
        char const* button;
        char const* panel;
    };
    char const* panels[] = { "Home", "Popular", "Random", "Category", "Begenilenler" };
    for (Case c : { Case { "PopularButton", "Popular" }, Case { "RandomButton", "Random" },
                    Case { "CategoryButton", "Category" }, Case { "LikedButton", "Begenilenler" },
                    Case { "HomeButton", "Home" } }) {
        SCOPED_TRACE(c.button);
        app.host().tap(c.button);
        for (char const* p : panels)
            EXPECT_EQ(panel_named(app, p).shown(), std::string(p) == c.panel) << p;
        EXPECT_EQ(app.manager().AcikKalacakMenu.get(), &panel_named(app, c.panel));
    }
}

// The back key on the main screen: the exit question while the rate button was never pressed
// (even with the keyboard open); after that, quit, unless the keyboard is open, which it closes.
TEST(Navigation, BackKeyOnTheMainScreen)
{
    struct Case {
        int rated;
        bool keyboard_open;
        bool question;
        bool quit;
        bool keyboard_after;
    };
    for (Case c : { Case { 0, false, true, false, false }, Case { 0, true, true, false, true },
                    Case { 1, false, false, true, false }, Case { 1, true, false, false, false } }) {
        SCOPED_TRACE(std::to_string(c.rated) + (c.keyboard_open ? " keyboard open" : " keyboard closed"));
        AppHarness app;
        ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
        GameManager& m = app.manager();
        app.platform().prefs().set_int("OylamaDurum", c.rated);
        ASSERT_TRUE(m.KlawyeObje && m.KapatSorMenu);
        m.KlawyeObje->set_shown(c.keyboard_open);
        m.GirilenVeri->set_text("sky");

        app.host().key(engine::Key::Back);
        EXPECT_EQ(m.KapatSorMenu->active(), c.question);
        EXPECT_EQ(app.engine().quit_requested(), c.quit);
        EXPECT_EQ(m.KlawyeObje->shown(), c.keyboard_after);
        EXPECT_EQ(m.GirilenVeri->text(), c.rated && c.keyboard_open ? "" : "sky");
    }
}

// The back key with the viewer open does nothing in the middle of a page slide, and closes the
// viewer (and what was opened over it) once the slide has ended.
TEST(Navigation, BackKeyClosesTheViewerOnlyBetweenSlides)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    GameManager& m = app.manager();
    ASSERT_TRUE(settle_grid(app, m.AnaResimlerListe));
    app.host().tap(tile_at(m.AnaResimlerListe, 0).object());
    ASSERT_TRUE(m.ResimDetayMenu->active());
    m.KlawyeObje->show();
    m.GirilenVeri->set_text("sky");

    app.host().drag("SelecetZoomImage", -150, 0);
    ASSERT_FALSE(m.OlayScript->GeriButtonbool);
    app.host().key(engine::Key::Back);
    EXPECT_TRUE(m.ResimDetayMenu->active());
    EXPECT_FALSE(m.KapatSorMenu->active());

    app.host().advance(ResimOlay::transition_seconds);
    app.host().key(engine::Key::Back);
    EXPECT_FALSE(m.ResimDetayMenu->active());
    EXPECT_FALSE(m.KlawyeObje->shown());
    EXPECT_EQ(m.GirilenVeri->text(), "");
    EXPECT_FALSE(m.KapatSorMenu->active());
    EXPECT_TRUE(panel_named(app, "Home").active());
}

// The layout switch loads the other layout from either one; the upright switch always "Menu".
TEST(Navigation, LayoutSwitchGoesBothWays)
{
    AppHarness app;
    app.serve_catalog("Menu", catalog_of(3));
    app.serve_catalog("Yatay", catalog_of(3));
    serve_pictures(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());

    app.host().tap("LayoutButton");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.engine().active_scene_name(), "Yatay");
    EXPECT_EQ(app.manager().OyunGorunum, "PhoneYatay");

    app.manager().SahneGecYatay();
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.engine().active_scene_name(), "Menu");

    app.manager().SahneGecYatay();
    ASSERT_TRUE(app.settle());
    app.manager().SahneGecDikey();
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.engine().active_scene_name(), "Menu");
}

// Choosing the kept panel by hand also puts the swipe bar back on the home section.
TEST(Navigation, KeptPanelByHandResetsTheSwipePosition)
{
    AppHarness app;
    ASSERT_TRUE(start_with_pictures(app, "Menu", 3));
    MenuGecis::MevcutAdresNo = 3;
    app.manager().ElleGirKayitSeciliMenu(&panel_named(app, "Begenilenler"));
    EXPECT_EQ(app.manager().AcikKalacakMenu.get(), &panel_named(app, "Begenilenler"));
    EXPECT_EQ(MenuGecis::MevcutAdresNo, 1);
}
