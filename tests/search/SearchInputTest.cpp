// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The search field as people use it: taps on the field, the arrow and the list, the key grid's
// return, the field after a search, and the notice for an unknown keyword giving way to whatever
// the user does next.
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Scene.h"
#include "search/SearchableDropDown.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumora::testing {
namespace {

using engine::Object;

// Thirty pictures: 1-10 Blue, 11-20 Sea, 21-30 Sky, so the home grid reaches under the notice.
std::vector<Pic> input_catalog()
{
    auto pictures = pictures_with(1, 10, "Blue", "Moon", "Night");
    for (auto more : { pictures_with(11, 10, "Sea", "Moon", "Night"), pictures_with(21, 10, "Sky", "Moon", "Night") })
        pictures.insert(pictures.end(), more.begin(), more.end());
    return pictures;
}

std::vector<std::int32_t> ids_down(std::int32_t from, std::int32_t to)
{
    std::vector<std::int32_t> out;
    for (std::int32_t id = from; id >= to; --id)
        out.push_back(id);
    return out;
}

bool list_open(SearchApp& app) { return app.dropdown().scrollRectTrans && app.dropdown().scrollRectTrans->active(); }

// After an unknown keyword, each way back to every picture takes the notice away at once, and the
// picture that lay under it answers a tap.
TEST(SearchInput, TheNoPicturesNoticeGoesWithEveryWayBackToAllPictures)
{
    struct Case {
        char const* name;
        std::function<void(SearchApp&)> back;
    };
    Case const cases[] {
        { "home button", [](SearchApp& app) { app.host().tap("HomeButton"); } },
        { "search cancel", [](SearchApp& app) { app.host().tap("SearchCancelButton"); } },
        { "swipe away and back home",
          [](SearchApp& app) {
              app.host().drag("Sections", -300, 0);
              app.host().advance(0.6);
              app.host().drag("Sections", 300, 0);
          } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SearchApp app;
        app.start(input_catalog());
        GameManager& m = app.manager();
        app.type_in_field("comet");
        app.host().tap("SearchButton");
        ASSERT_TRUE(m.KeyyokObje->active());
        app.host().frame();
        engine::Vec2 const notice_centre = m.KeyyokObje->rect().center();

        c.back(app);
        EXPECT_FALSE(m.KeyyokObje->shown());
        EXPECT_EQ(m.IDAnaListe, ids_down(30, 1));
        app.host().advance(1); // the grid is revealed tile by tile
        ASSERT_FALSE(m.KeyyokObje->shown());
        app.host().tap_at_window(notice_centre);
        EXPECT_TRUE(m.ResimDetayMenu->active()) << "the tile under the notice's place opens the viewer";
        app.host().advance(3);
        EXPECT_FALSE(m.KeyyokObje->shown());
    }
}

// The field, the arrow, the list and the key grid, each walked as a user would.
TEST(SearchInput, FieldListAndKeysKeepWhatTheUserTyped)
{
    struct Case {
        char const* name;
        std::function<void(SearchApp&)> walk;
    };
    Case const cases[] {
        { "the key grid's return searches what was typed, without a line break",
          [](SearchApp& app) {
              app.host().tap("KeyboardButton");
              app.host().advance(0.2);
              for (char const* key : { "Key_Shift", "Key_s", "Key_e", "Key_a", "Key_Enter" })
                  app.host().tap(key);
              EXPECT_EQ(app.manager().IDAnaListe, ids_down(20, 11));
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Sea");
              EXPECT_FALSE(app.manager().KlawyeObje->active());
          } },
        { "a tap on the field while the list is open keeps the edit going",
          [](SearchApp& app) {
              app.type_in_field("se");
              ASSERT_TRUE(list_open(app));
              app.type_in_field("a");
              EXPECT_EQ(app.manager().GirilenVeri->text(), "sea");
              EXPECT_TRUE(app.manager().GirilenVeri->focused());
              app.host().advance(1.5);
              EXPECT_EQ(app.manager().GirilenVeri->text(), "sea");
              // The list is still in reach, and a tap beside it closes it.
              app.host().tap("scrollRect/Sea");
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Sea");
              app.type_in_field("x");
              app.manager().GirilenVeri->set_text("s");
              ASSERT_TRUE(list_open(app));
              app.host().tap("HomeButton");
              EXPECT_FALSE(list_open(app));
          } },
        { "the list opened from the empty field closes with one tap on the arrow",
          [](SearchApp& app) {
              app.host().tap("GirilenVeri");
              ASSERT_TRUE(list_open(app));
              app.host().tap("ddButton");
              EXPECT_FALSE(list_open(app));
              app.host().tap("ddButton");
              EXPECT_TRUE(list_open(app));
          } },
        { "search closes the list opened from the empty field",
          [](SearchApp& app) {
              app.host().tap("GirilenVeri");
              ASSERT_TRUE(list_open(app));
              app.host().tap("SearchButton");
              EXPECT_FALSE(list_open(app));
              EXPECT_FALSE(app.dropdown().blockerButton->object().active());
          } },
        { "the field shows the keyword searched until every picture is back",
          [](SearchApp& app) {
              app.type_in_field("blue");
              app.host().tap("SearchButton");
              EXPECT_EQ(app.manager().IDAnaListe, ids_down(10, 1));
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Blue");
              app.host().advance(1.5);
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Blue");
              app.host().tap("HomeButton");
              EXPECT_EQ(app.manager().GirilenVeri->text(), "");
              EXPECT_EQ(app.manager().IDAnaListe, ids_down(30, 1));
          } },
        { "a suggestion picked, then Enter, searches it",
          [](SearchApp& app) {
              app.type_in_field("sk");
              app.host().tap("scrollRect/Sky");
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Sky");
              app.host().key(engine::Key::Enter);
              EXPECT_EQ(app.manager().IDAnaListe, ids_down(30, 21));
              EXPECT_EQ(app.manager().GirilenVeri->text(), "Sky");
          } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SearchApp app;
        app.start(input_catalog());
        c.walk(app);
    }
}

}
}
