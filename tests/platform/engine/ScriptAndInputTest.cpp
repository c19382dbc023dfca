// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Driving a scene as a person would: taps, typing, drags routed to scroll views and pagers, and
// scripts played through the same driver as the real program.
#include "platform/core/Log.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollView.h"
#include "support/TestHost.h"
#include "platform/engine/TextLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace lumora;
using namespace lumora::engine;

namespace {

// Takes every drag it is offered, or passes it on, and remembers the movement.
class DragRecorder final : public Component {
public:
    explicit DragRecorder(DragReply reply) : reply(reply) { }
    std::string_view class_name() const override { return "DragRecorder"; }
    DragReply reply;
    Vec2 begin, end;
    int moves = 0;
    // The reply is fixed when the component is built, so one class plays both roles: PassOn for
    // the swipe area around the scroll view, Claim for the pager.
    DragReply on_drag_begin(Vec2 p) override
    {
        begin = p;
        return reply;
    }
    void on_drag_move(Vec2, Vec2) override { ++moves; }
    void on_drag_end(Vec2 p) override { end = p; }
};

// A 540 x 960 screen in three bands: buttons and field on top, a scrolling grid in the middle, a
// pager below. SetUp builds it anew for each test and keeps pointers to the components the tests
// inspect; the scene owns them.
struct SmallScene : ::testing::Test {
    Engine engine;
    TestHost host { engine };
    InputField* field = nullptr;
    ScrollView* scroll = nullptr;
    DragRecorder* swipe = nullptr;
    DragRecorder* pager = nullptr;

    void SetUp() override
    {
        engine.scenes().register_scene("Small", [this](Scene& s) {
            auto& area = s.root().add_child("SwipeArea");
            swipe = &area.add<DragRecorder>(DragReply::PassOn);
            auto& viewport = area.add_child("Viewport");
            // The insets 200 and 100 equal the heights given to Pager and Top below.
            viewport.layout = RectSpec::fill(0, 200, 0, 100);
            scroll = &viewport.add<ScrollView>();
            auto& content = viewport.add_child("Content");
            // The content gets no height of its own here. What there is to scroll comes from the
            // grid: 30 cells in 3 columns make 10 rows.
            content.layout = RectSpec::top_band(0);
            content.add<GridContainer>().columns = 3;
            scroll->content = &content;
            // The cells share one name on purpose of the script test: these 30 and the one in
            // Pager give the 31 matches it expects, so adding or removing a "Cell" changes that
            // message.
            for (int i = 0; i < 30; ++i)
                content.add_child("Cell").add<ImageView>();

            auto& top = s.root().add_child("Top");
            top.layout = RectSpec::top_band(100);
            auto& save = top.add_child("SaveButton");
            // The dump test spells out this rectangle. The centre is at 0.2 * 540 = 108 across and
            // 50 down the 100-unit band, so the 80 x 40 box starts at 68,30.
            save.layout = RectSpec::box({ 0.2f, 0.5f }, 80, 40);
            save.add<Button>().on_click([] { log_line("saved"); });
            save.add_child("Label").add<TextLabel>().text = "Save";
            auto& search = top.add_child("GirilenVeri");
            search.layout = RectSpec::box({ 0.7f, 0.5f }, 200, 40);
            field = &search.add<InputField>();
            field->on_submit([](std::string const& t) { log_line("submit " + t); });

            auto& bottom = s.root().add_child("Pager");
            bottom.layout = RectSpec::bottom_band(200);
            pager = &bottom.add<DragRecorder>(DragReply::Claim);
            bottom.add_child("Cell").layout = RectSpec::box({ 0.5f, 0.5f }, 10, 10);
            // An empty full-screen layer on top, as the app keeps for its overlays.
            s.root().add_child("Overlays");
        });
        host.start("Small");
        // Start steps run in the first frame, not in host.start, so each test begins with that
        // frame behind it.
        host.frame();
    }
};

}

TEST_F(SmallScene, TapsReachTheButtonThroughItsLabelAndFocusTheField)
{
    // The label has no click handler, so "saved" is logged only if the tap on it goes up to the
    // Button on its parent.
    host.tap("SaveButton/Label");
    EXPECT_TRUE(host.logged("saved"));
    host.tap("GirilenVeri");
    EXPECT_TRUE(field->focused());
    host.type("Sea");
    host.key(Key::Enter);
    EXPECT_TRUE(host.logged("submit Sea"));
    EXPECT_FALSE(field->focused());
}

// Editing as a keyboard does it: a focus that selects all is replaced by what is typed, a
// backspace takes a whole UTF-8 letter, and each event says what the text is then.
TEST_F(SmallScene, FieldEditsByLettersAndReportsItsEvents)
{
    std::vector<std::string> events;
    field->on_value_changed([&](std::string const& t) { events.push_back("changed " + t); });
    field->on_end_edit([&](std::string const& t) { events.push_back("end " + t); });
    field->select_all_on_focus = true;
    // Set without a notification, or the event list would begin with "changed old".
    field->set_text_without_notify("old");
    host.tap("GirilenVeri");
    EXPECT_TRUE(field->all_selected());
    // The two bytes C3 BC are one letter, and the whole string arrives as one change. Backspace
    // must drop both bytes, leaving "D"; taking one would leave broken UTF-8.
    host.type("D\xC3\xBC");
    host.key(Key::Backspace);
    host.type("e");
    EXPECT_EQ(field->caret(), 2u);
    // Tapping elsewhere ends the edit without Enter: the field loses its focus and reports "end
    // De" once.
    host.tap("SaveButton");
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(events, (std::vector<std::string> { "changed D\xC3\xBC", "changed D", "changed De", "end De" }));
}

TEST_F(SmallScene, GridScrollsAndPassesTheDragOnButThePagerClaimsItsOwn)
{
    // 1 is the top of the content, and the value falls as the grid scrolls down.
    EXPECT_FLOAT_EQ(scroll->normalized(), 1);
    host.drag("Viewport", -200, -150); // up and to the left, in window pixels
    EXPECT_LT(scroll->normalized(), 1);
    // One drag serves both: the scroll view moves the grid, and SwipeArea, its parent, still sees
    // the movement.
    EXPECT_GT(swipe->moves, 0);
    EXPECT_LT(swipe->end.x, swipe->begin.x);
    EXPECT_GT(swipe->end.y, swipe->begin.y); // y up: a drag towards the top of the window

    // A drag that starts in the gutter between two cells, on no target, still scrolls.
    float before = scroll->offset();
    host.drag_at_window({ 181, 400 }, 0, -100);
    EXPECT_GT(scroll->offset(), before);

    // Pager is a sibling of SwipeArea, not inside it, so its drag must leave this count unchanged.
    int swipe_moves = swipe->moves;
    host.drag("Pager/Cell", 200, 0);
    EXPECT_GT(pager->moves, 0);
    EXPECT_EQ(swipe->moves, swipe_moves);
}

TEST_F(SmallScene, ScriptTapsTypesWaitsForLogAndDumps)
{
    auto dump = std::filesystem::temp_directory_path() / "lumora-dump-test.txt";
    // The adjacent literals join into one before the dump path is added. The script relies on its
    // order: the button logs "saved" before wait-log looks for it, and the field has focus before
    // type. An empty result means that the script ran to its end.
    std::string error = host.run_script("# a walk\n"
                                        "tap SaveButton\n"
                                        "wait-log saved\n"
                                        "tap GirilenVeri\n"
                                        "type Night Sky\n"
                                        "key enter\n"
                                        "wait 0.5\n"
                                        "dump "
                                        + dump.string() + "\n");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(host.logged("submit Night Sky"));
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    std::string tree = text.str();
    // Each rectangle reads x, y, width, height, with y measured down from the top of the window.
    // The newline in the pattern makes sure nothing follows the component list.
    EXPECT_NE(tree.find("SwipeArea shown=1 active=1 rect=0,0,540,960 has=DragRecorder\n"), std::string::npos) << tree;
    // The centre is at 0.7 * 540 = 378, less half of 200, which gives 278. The text is still there
    // after the submit, space included.
    EXPECT_NE(tree.find("  GirilenVeri shown=1 active=1 rect=278,30,200,40 has=InputField text=\"Night Sky\"\n"),
              std::string::npos)
        << tree;
    // This pattern spans two lines of the dump, so it also checks that a child follows its parent
    // directly, two spaces further in. The label has no layout set and fills its button.
    EXPECT_NE(tree.find("  SaveButton shown=1 active=1 rect=68,30,80,40 has=Button usable=1\n    Label shown=1 "
                        "active=1 rect=68,30,80,40 has=TextLabel text=\"Save\"\n"),
              std::string::npos)
        << tree;
    std::filesystem::remove(dump);
}

TEST_F(SmallScene, ScriptFailuresNameTheLineAndTheMatches)
{
    // Each entry pairs a script with a part of the error it must give. Line numbers count from 1,
    // and a good first line in some scripts shows that the failing line is the one named. Waits of
    // nan, inf and 1e3 are refused like a word, so a script cannot stall on them.
    struct Case {
        char const* script;
        char const* says;
    } cases[] = {
        { "wait 1\nfly away\n", "line 2: unknown command 'fly'" },
        { "wait soon\n", "line 1: wait takes a number of seconds" },
        { "wait 0\nwait nan\n", "line 2: wait takes a number of seconds" },
        { "wait inf\n", "line 1: wait takes a number of seconds" },
        { "wait 1e3\n", "line 1: wait takes a number of seconds" },
        { "tap SaveButton\ndrag SwipeArea 10 inf\n", "line 2: drag takes an object name and two numbers" },
        { "tap Cell\n", "31 active objects match 'Cell' (add [k])" },
        { "tap Nothing\n", "no active object matches 'Nothing'" },
        { "wait 0.1\ndrag SwipeArea 1\n", "line 2: drag takes an object name and two numbers" },
    };
    // The scripts share one scene and run in turn, so what an earlier one did, such as tapping
    // SaveButton, is still in effect for the later ones.
    for (auto const& c : cases) {
        std::string error = host.run_script(c.script);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.script << " said: " << error;
    }
    // The same name that failed above as ambiguous works once an index picks one match.
    EXPECT_EQ(host.run_script("tap Cell[4]\n"), "");
}
