// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The desktop's keys over the app: what Esc closes first, page turns in the viewer, scrolling a
// grid, the focus ring reaching a tile and opening it, Ctrl+F and Ctrl+Q.
#include "ActionApp.h"

#include "platform/engine/FocusRing.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollView.h"
#include "platform/services/share/ShareSheet.h"
#include "search/SearchableDropDown.h"

namespace lumora::testing {

namespace {

using engine::Key;

// What lies open over the sections, in the order Esc closes it.
std::string open_things(ActionApp& a)
{
    GameManager& m = a.manager();
    std::string out;
    auto add = [&](bool open, char const* name) {
        if (open)
            out += out.empty() ? name : std::string(" ") + name;
    };
    add(m.ListeAramaScript && !m.ListeAramaScript->isContentHidden, "list");
    add(m.OthersPanel && m.OthersPanel->active(), "more");
    add(m.wallpaperUI && m.wallpaperUI->active(), "wallpaper");
    add(m.share_sheet && m.share_sheet->is_open(), "sheet");
    add(m.KapatSorMenu && m.KapatSorMenu->active(), "question");
    add(m.ResimDetayMenu && m.ResimDetayMenu->active(), "viewer");
    return out;
}

engine::FocusRing& ring(ActionApp& a) { return *a.host().scene().find_any("Keyboard")->get<engine::FocusRing>(); }

}

// Each press of Esc takes away the topmost thing only; with nothing over the sections it is the
// back key (the exit question here, the rating not given yet).
TEST(DesktopKeys, EscClosesTheTopmostThingFirst)
{
    struct Case {
        char const* name;
        std::function<void(ActionApp&)> open;
        std::vector<std::string> after_each_press;
    };
    Case const cases[] = {
        { "suggestion list",
          [](ActionApp& a) { a.manager().ListeAramaScript->ddButton->click(); },
          { "", "question" } },
        { "more panel", [](ActionApp& a) { a.host().tap("OtherAppsButton"); }, { "", "question" } },
        { "list, more panel and wallpaper panel at once",
          [](ActionApp& a) {
              a.manager().ListeAramaScript->ddButton->click();
              a.manager().OthersPanel->show();
              a.manager().wallpaperUI->show();
          },
          { "more wallpaper", "wallpaper", "", "question" } },
        { "wallpaper panel over the viewer",
          [](ActionApp& a) {
              a.open_picture();
              a.host().tap("WallpaperButton");
          },
          { "viewer", "" } },
        { "share sheet over the viewer",
          [](ActionApp& a) {
              a.open_picture();
              a.host().tap("ShareButton");
              ASSERT_TRUE(a.host().run_until([&] { return a.manager().share_sheet->is_open(); }));
          },
          { "viewer", "" } },
        { "exit question", [](ActionApp& a) { a.host().key(Key::Back); }, { "" } },
        { "nothing", [](ActionApp&) {}, { "question" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ActionApp a(3, true, false);
        c.open(a);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < c.after_each_press.size(); ++i) {
            a.host().key(Key::Back);
            a.host().frame();
            seen.push_back(open_things(a));
        }
        EXPECT_EQ(seen, c.after_each_press);
        EXPECT_FALSE(a.app.engine().quit_requested());
    }
}

// Left and Right turn the viewer's pages as a swipe does; so does the wheel.
TEST(DesktopKeys, LeftAndRightAndTheWheelPageTheViewer)
{
    ActionApp a(4);
    a.open_picture();
    auto picture = [&] { return a.manager().SeciliResim ? a.manager().SeciliResim->ImageNO : 0; };
    auto settle = [&] { a.host().advance(ResimOlay::transition_seconds + 0.1); };
    std::int32_t first = picture();
    a.host().key(Key::Right);
    settle();
    std::int32_t second = picture();
    EXPECT_NE(second, first);
    a.host().key(Key::Left);
    settle();
    EXPECT_EQ(picture(), first);

    engine::Vec2 middle = a.manager().SelecetZoomImage->object().visible_rect().center();
    a.app.engine().input().wheel(middle, { 0, -1 });
    a.host().frame();
    settle();
    EXPECT_EQ(picture(), second) << "the wheel turned down does not go to the next picture";
}

// Down, Page Down, End and Home scroll the grid in view; the viewer is not opened by them.
TEST(DesktopKeys, GridKeysScrollTheGridInView)
{
    ActionApp a(60);
    a.host().frame();
    auto& view = *a.host().object("HomeResimKonum").parent()->get<engine::ScrollView>();
    ASSERT_GT(view.max_offset(), 0);
    auto press = [&](Key k) {
        a.host().key(k);
        a.host().frame();
        return view.offset();
    };
    float down = press(Key::Down);
    EXPECT_GT(down, 0);
    EXPECT_GT(press(Key::PageDown), down + 100);
    EXPECT_EQ(press(Key::End), view.max_offset());
    EXPECT_LT(press(Key::Up), view.max_offset());
    EXPECT_EQ(press(Key::Home), 0);
    EXPECT_FALSE(a.manager().ResimDetayMenu->active());

    // With the ring on a tile the arrows move the ring instead, and the grid follows it.
    engine::Object& first = tile_at(a.manager().AnaResimlerListe, 0).object();
    for (int i = 0; i < 40 && ring(a).focused() != &first; ++i)
        a.host().key(Key::Tab);
    ASSERT_EQ(ring(a).focused(), &first);
    for (int row = 0; row < 8; ++row)
        press(Key::Down);
    engine::Object& below
        = tile_at(a.manager().AnaResimlerListe,
                  std::size_t { 8 } * a.manager().HomeResimKonum->get<engine::GridContainer>()->columns)
              .object();
    EXPECT_EQ(ring(a).focused(), &below);
    EXPECT_GT(view.offset(), 0);
    EXPECT_EQ(below.visible_rect(), below.rect()) << "the tile with the ring is not wholly in view";

    // Scrolled far from the tile with the ring, the grid keeps that tile (and the ring on it); the
    // next arrow brings the grid back to it, the one after moves the ring up a row.
    view.set_offset(0);
    a.host().frames(2);
    EXPECT_EQ(ring(a).focused(), &below);
    EXPECT_TRUE(below.active());
    press(Key::Up);
    EXPECT_EQ(ring(a).focused(), &below);
    EXPECT_GT(view.offset(), 0);
    a.host().frame();
    press(Key::Up);
    ASSERT_NE(ring(a).focused(), nullptr);
    EXPECT_EQ(ring(a).focused()->grid_slot,
              below.grid_slot - a.manager().HomeResimKonum->get<engine::GridContainer>()->columns);
}

// Tab walks the controls a click can reach, in order, up to the tiles of the grid; the arrows move
// the ring between tiles, and Enter opens the tile with the ring as a click does.
TEST(DesktopKeys, TabReachesATileAndEnterOpensIt)
{
    ActionApp a(6);
    a.host().frame();
    ImageSelect& first_tile = tile_at(a.manager().AnaResimlerListe, 0);
    ImageSelect& second_tile = tile_at(a.manager().AnaResimlerListe, 1);
    std::vector<std::string> names;
    for (int i = 0; i < 40 && ring(a).focused() != &first_tile.object(); ++i) {
        a.host().key(Key::Tab);
        ASSERT_NE(ring(a).focused(), nullptr);
        names.push_back(engine::FocusRing::readable_name(*ring(a).focused()));
    }
    ASSERT_EQ(ring(a).focused(), &first_tile.object()) << "Tab never reached the first tile";
    for (auto const& name : names)
        EXPECT_FALSE(name.empty());
    EXPECT_TRUE(a.host().exists("FocusRing"));
    EXPECT_EQ(a.host().object("FocusRing").rect().center().x, first_tile.object().visible_rect().center().x);

    a.host().key(Key::Right);
    EXPECT_EQ(ring(a).focused(), &second_tile.object());
    a.host().key(Key::Enter);
    a.host().frame();
    EXPECT_TRUE(a.manager().ResimDetayMenu->active());
    EXPECT_EQ(a.manager().SeciliResim.get(), &second_tile);
    EXPECT_FALSE(a.host().exists("FocusRing")) << "the ring stays on a tile the viewer covers";

    // Shift+Tab from nothing starts at the end: the viewer's controls only, never the grid below.
    a.host().key(Key::BackTab);
    ASSERT_NE(ring(a).focused(), nullptr);
    for (engine::Object* o = ring(a).focused(); o; o = o->parent())
        EXPECT_NE(o->name, "Home");
}

// Ctrl+F puts the focus in the search field, from the viewer too; Ctrl+Q quits as the quit button
// does, downloads ended.
TEST(DesktopKeys, FindFocusesTheSearchFieldAndQuitQuits)
{
    ActionApp a;
    a.open_picture();
    a.host().key(Key::Find);
    EXPECT_FALSE(a.manager().ResimDetayMenu->active());
    EXPECT_TRUE(a.manager().GirilenVeri->focused());
    a.host().key(Key::Quit);
    EXPECT_TRUE(a.app.engine().quit_requested());
    EXPECT_EQ(a.app.platform().web().in_flight(), 0u);
}

}
