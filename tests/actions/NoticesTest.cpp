// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What the user is told after an action: the save with its "Open folder" button, and the stack of
// notices itself (newest at the bottom, gone after a few seconds or on a click, never over the
// viewer's controls), with recording doubles in place of the desktop.
#include "ActionApp.h"
#include "RecordingLinkOpener.h"

#include "platform/engine/Input.h"
#include "platform/engine/TextLabel.h"
#include "platform/services/overlays/NoticeOverlay.h"
#include "support/ScopedEnv.h"

namespace lumora::testing {

namespace {

// The texts of the notice cards on screen, bottom (newest) first.
std::vector<std::string> cards(engine::TestHost& host)
{
    std::vector<std::string> texts;
    for (engine::Object* card : host.scene().find_active("NoticeCard")) {
        for (engine::Object* part : card->children()) {
            if (part->name == "NoticeText")
                texts.push_back(part->get<engine::TextLabel>()->text);
        }
    }
    return texts;
}

}

TEST(Notices, SaveSaysWhereThePictureWentAndOpensItsFolder)
{
    ScopedEnv home("HOME", "/home/someone");
    RecordingLinkOpener links; // outlives the app
    ActionApp a;
    a.app.engine().provide<services::LinkOpener>(links);
    a.gallery.folder = "/home/someone/Pictures";
    a.open_picture();
    a.host().tap("SaveButton");
    a.finish_actions();
    ASSERT_EQ(a.gallery.saves.size(), 1u);
    std::string const name = a.gallery.saves[0].file_name;
    EXPECT_EQ(a.notices(), (std::vector<std::string> { "Saved to Pictures/Lumora/" + name }));
    EXPECT_EQ(cards(a.host()), (std::vector<std::string> { "Saved to Pictures/Lumora/" + name }));
    EXPECT_EQ(a.desktop().notices.actions(), (std::vector<std::string> { "Open folder" }));

    a.host().tap("NoticeActionButton");
    EXPECT_EQ(links.folders_shown, (std::vector<std::filesystem::path> { "/home/someone/Pictures/Lumora/" + name }));
    EXPECT_FALSE(a.host().exists("Notice")) << "the notice stays after its button was used";
}

TEST(Notices, StackNewestFirstGoAfterAWhileOrOnAClickAndLeaveTheViewerControlsFree)
{
    ActionApp a;
    a.open_picture();
    auto& board = a.desktop().notices;
    board.show("one");
    a.host().advance(1);
    board.show("two");
    board.show("three");
    EXPECT_EQ(cards(a.host()), (std::vector<std::string> { "three", "two", "one" }));

    // None of the cards lies over the viewer's action buttons, and a click there still acts.
    for (char const* control : { "SaveButton", "WallpaperButton", "ShareButton" }) {
        engine::Rect button = a.host().object(control).visible_rect();
        for (engine::Object* card : a.host().scene().find_active("NoticeCard"))
            EXPECT_FALSE(card->visible_rect().overlaps(button)) << control;
    }
    a.host().tap("SaveButton");
    a.finish_actions();
    EXPECT_EQ(a.gallery.saves.size(), 1u);
    EXPECT_EQ(cards(a.host()).size(), 3u) << "a fourth notice keeps three on screen";
    EXPECT_EQ(cards(a.host()).back(), "two") << "the oldest goes first";

    a.host().tap("NoticeCard[1]");
    EXPECT_EQ(cards(a.host()), (std::vector<std::string> { cards(a.host()).front(), "two" }));

    a.host().advance(services::NoticeOverlay::shown_seconds + 0.1);
    EXPECT_FALSE(a.host().exists("Notice"));
}

TEST(Notices, OpeningTheWallpaperPanelPutsTheCardsAwaySoItsButtonsTakeTheTaps)
{
    ActionApp a;
    a.open_picture();
    auto& board = a.desktop().notices;
    board.show("one");
    board.show("two");
    ASSERT_EQ(cards(a.host()).size(), 2u);

    a.host().tap("WallpaperButton");
    ASSERT_TRUE(a.manager().wallpaperUI->active());
    EXPECT_TRUE(cards(a.host()).empty());
    EXPECT_EQ(board.shown(), (std::vector<std::string> { "one", "two" })) << "the notices were told all the same";
    for (char const* choice : { "HomeScreenButton", "LockScreenButton", "BothScreensButton", "CropViewButton" }) {
        engine::Object& button = a.host().object(choice);
        EXPECT_EQ(engine::Input::tap_handler_at(a.host().scene(), button.visible_rect().center()), &button) << choice;
    }

    // A notice told while the panel is open is shown above it.
    board.show("three");
    EXPECT_EQ(cards(a.host()), (std::vector<std::string> { "three" }));
}

}
