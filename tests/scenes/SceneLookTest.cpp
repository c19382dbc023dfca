// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The look of the main scenes where it can go wrong without any feature failing: controls that
// cover each other, a hint that never leaves, a marker that points at the wrong section, and a
// no-connection panel that takes the title line's buttons out of reach.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TextLabel.h"
#include "scenes/SceneKit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lumora::testing {
namespace {

using engine::Object;
using engine::Rect;

std::string const catalog
    = R"([{"ID":5,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":0,"KeyA":"a","KeyB":"b","KeyC":"c"}])";

constexpr std::array<char const*, 5> tab_names { "CategoryButton", "HomeButton", "PopularButton", "RandomButton",
                                                 "LikedButton" };

struct Started {
    AppHarness app;
    explicit Started(char const* scene, bool offline = false)
    {
        app.serve_catalog(scene, catalog);
        if (offline)
            app.settings().probe = AppHarness::refused_address();
        app.start(scene);
        EXPECT_TRUE(app.settle());
        app.host().frame();
    }
    Rect rect(char const* name) { return app.host().object(name).rect(); }
    Rect screen() { return app.host().object("Canvas").rect(); }
    // The tabs whose caption carries the accent colour.
    std::string marked_tabs()
    {
        std::string marked;
        for (char const* name : tab_names) {
            Object* caption = app.host().object(name).first_child();
            auto* text = caption ? caption->get<engine::TextLabel>() : nullptr;
            if (text && text->color.r == scenes::theme::accent.r && text->color.g == scenes::theme::accent.g)
                marked += marked.empty() ? name : std::string("+") + name;
        }
        return marked;
    }
    bool bar_drawn() { return app.host().object("cubukEfekt").get<engine::ImageView>()->enabled; }
};

bool inside(Rect const& inner, Rect const& outer, float margin)
{
    return inner.left() >= outer.left() + margin && inner.right() <= outer.right() - margin
        && inner.bottom() >= outer.bottom() && inner.top() <= outer.top();
}

// The title, the title line's buttons and the section tabs each keep their own place, inside the
// window and clear of its side edges, in both layouts.
TEST(SceneLook, TitleLineAndTabsDoNotOverlap)
{
    for (char const* scene : { "Menu", "Yatay" }) {
        SCOPED_TRACE(scene);
        Started s(scene);
        Rect const screen = s.screen();
        std::vector<std::pair<std::string, Rect>> header;
        for (char const* name : { "OyunAdiTxt", "OtherAppsButton", "ShareAppButton", "LayoutButton" })
            header.emplace_back(name, s.rect(name));
        std::vector<std::pair<std::string, Rect>> tabs;
        tabs.reserve(std::size(tab_names));
        for (char const* name : tab_names)
            tabs.emplace_back(name, s.rect(name));
        for (auto const* row : { &header, &tabs }) {
            for (std::size_t i = 0; i < row->size(); ++i) {
                EXPECT_TRUE(inside((*row)[i].second, screen, 4)) << (*row)[i].first;
                for (std::size_t j = i + 1; j < row->size(); ++j)
                    EXPECT_FALSE((*row)[i].second.overlaps((*row)[j].second))
                        << (*row)[i].first << " / " << (*row)[j].first;
            }
        }
        // The viewer's top bar: the back and capture buttons stay clear of the activity block.
        for (char const* left : { "GeriButton", "CaptureShareButton" }) {
            for (char const* right : { "IlerlemeText", "ZekaText", "SliderImage" })
                EXPECT_LT(s.app.host().scene().find_any(left)->rect().right(),
                          s.app.host().scene().find_any(right)->rect().left())
                    << left << " / " << right;
        }
    }
}

// The swipe hint leaves by itself after a few seconds, even when no section is ever changed.
TEST(SceneLook, SwipeHintFadesAwayByItself)
{
    Started s("Menu");
    ASSERT_TRUE(s.app.host().exists("Select"));
    s.app.host().advance(6);
    EXPECT_FALSE(s.app.host().scene().find_any("Select")->shown());
}

// Liked has no marker: the bar is not drawn while it is shown, and comes back with the next
// section, however that is entered. The tab of the section on screen is marked in every case.
TEST(SceneLook, TheMarkedTabFollowsTheSectionAndTheBarHidesForLiked)
{
    Started s("Menu");
    EXPECT_EQ(s.marked_tabs(), "HomeButton");
    EXPECT_TRUE(s.bar_drawn());

    s.app.host().tap("LikedButton");
    s.app.host().advance(0.1);
    EXPECT_EQ(s.marked_tabs(), "LikedButton");
    EXPECT_FALSE(s.bar_drawn());

    s.app.host().tap("PopularButton");
    s.app.host().advance(0.1);
    EXPECT_EQ(s.marked_tabs(), "PopularButton");
    EXPECT_TRUE(s.bar_drawn());

    s.app.host().tap("LikedButton");
    s.app.host().advance(0.7);
    s.app.host().drag("Sections", 240, 0);
    s.app.host().advance(0.1);
    EXPECT_NE(s.marked_tabs(), "LikedButton");
    EXPECT_FALSE(s.marked_tabs().empty());
    EXPECT_TRUE(s.bar_drawn()) << "a swipe out of the liked pictures";
}

// Offline, the no-connection panel leaves the title line in view and in reach: the "more" panel
// opens over it and its close button answers.
TEST(SceneLook, OfflineTheTitleLineStaysClearAndMoreOpensOverThePanel)
{
    for (char const* scene : { "Menu", "Yatay" }) {
        SCOPED_TRACE(scene);
        Started s(scene, true);
        GameManager& m = s.app.manager();
        ASSERT_TRUE(m.InternetYokPanel && m.InternetYokPanel->active());
        EXPECT_LE(m.InternetYokPanel->rect().top(), s.rect("Header").bottom());

        s.app.host().tap("OtherAppsButton");
        s.app.host().frame();
        ASSERT_TRUE(m.OthersPanel && m.OthersPanel->active());
        s.app.host().tap("OthersCloseButton");
        s.app.host().advance(1.5);
        EXPECT_FALSE(m.OthersPanel->active()) << "the close button was reached";
        EXPECT_TRUE(m.InternetYokPanel->active());
    }
}

// The panel blames the right thing: the picture server that does not answer, named by its host
// (and without any password the address carries).
TEST(SceneLook, TheNoConnectionPanelNamesThePictureServer)
{
    AppHarness app;
    app.settings().server = "http://reader:secret@127.0.0.1:1/lumora/";
    app.settings().probe = AppHarness::refused_address();
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(app.manager().InternetYokPanel && app.manager().InternetYokPanel->active());
    auto* message = app.host().object("InternetYokPanel/Message").get<engine::TextLabel>();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "Cannot reach the picture server at 127.0.0.1:1. Check your connection, then try again.");
}

}
}
