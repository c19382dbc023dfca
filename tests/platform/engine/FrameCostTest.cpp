// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A frame visits what is on screen: the per-kind component lists, the grid cells placed by range
// (the others placed when asked for) and the trigger test over the placed hit areas. These cases
// are where that bookkeeping could go wrong where a walk over everything could not.
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ScrollView.h"
#include "support/TestHost.h"
#include "platform/engine/TriggerArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumora::engine;

namespace {

std::vector<std::string>* g_events = nullptr;
void record(std::string e)
{
    if (g_events)
        g_events->push_back(std::move(e));
}

class Recorder final : public Component {
public:
    std::string_view class_name() const override { return "Recorder"; }
    std::function<void()> each_frame;
    void on_start() override { record(object().name + ".start"); }
    void on_frame() override
    {
        record(object().name + ".frame");
        if (each_frame)
            each_frame();
    }
};

class ZoneProbe final : public Component {
public:
    std::string_view class_name() const override { return "ZoneProbe"; }
    void on_trigger_enter(Object& other) override { record("enter " + other.name); }
    void on_trigger_exit(Object& other) override { record("exit " + other.name); }
};

// A viewport over the whole 540 x 960 screen holding a grid of `cells` cells, three a row, each
// 180 x 100 with no gaps; a trigger zone over the top 200 units of the screen.
struct GridScene {
    Object* zone = nullptr;
    Object* grid = nullptr;
    Object* pool = nullptr;
    ScrollView* scroll = nullptr;

    void build(Scene& s, int cells)
    {
        zone = &s.root().add_child("Zone");
        zone->layout = RectSpec::top_band(200);
        zone->add<TriggerArea>();
        zone->add<ZoneProbe>();
        Object& view = s.root().add_child("View");
        scroll = &view.add<ScrollView>();
        grid = &view.add_child("Grid");
        auto& layout = grid->add<GridContainer>();
        layout.columns = 3;
        layout.cell_height = 100;
        layout.spacing = 0;
        layout.padding_left = layout.padding_right = layout.padding_top = layout.padding_bottom = 0;
        scroll->content = grid;
        for (int i = 0; i < cells; ++i) {
            Object& cell = grid->add_child(std::to_string(i));
            cell.add<HitArea>();
            cell.add<Button>().on_click([name = cell.name] { record("tap " + name); });
        }
        pool = &s.root().add_child("Pool");
        pool->hide();
    }
    // Where cell `position` of the grid lies at scroll offset `offset`.
    static Rect expected(int position, float offset)
    {
        int const row = position / 3;
        int const column = position % 3;
        float top = 960 + offset - static_cast<float>(row) * 100;
        return { static_cast<float>(column) * 180, top - 100, 180, 100 };
    }
};

struct FrameCost : ::testing::Test {
    std::vector<std::string> events;
    Engine engine;
    TestHost host { engine, 0.02 };
    GridScene grid;

    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    void start_grid(int cells)
    {
        engine.scenes().register_scene("G", [this, cells](Scene& s) { grid.build(s, cells); });
        host.start("G");
        host.frame();
    }
    void scroll_to(float offset)
    {
        grid.scroll->set_offset(offset);
        host.frame();
    }
};

}

TEST_F(FrameCost, AComponentAddedOrRemovedWhileItsKindIsWalked)
{
    Recorder* b = nullptr;
    engine.scenes().register_scene("K", [&](Scene& s) {
        auto& a = s.root().add_child("a").add<Recorder>();
        b = &s.root().add_child("b").add<Recorder>();
        s.root().add_child("c");
        a.each_frame = [&a, &b] {
            if (!b)
                return;
            // b goes before its turn in this walk; c comes in and waits for its start.
            b->object().remove(*b);
            b = nullptr;
            a.scene().find_any("c")->add<Recorder>();
        };
    });
    host.start("K");
    host.frames(2);
    std::vector<std::string> const expected { "a.start", "b.start", "a.frame", "c.start", "a.frame", "c.frame" };
    EXPECT_EQ(events, expected);
}

TEST_F(FrameCost, CellsOffScreenAreWhereTheGridPutsThemAndCountAgainWhenShown)
{
    start_grid(300);
    for (float offset : { 0.f, 3000.f, 9040.f }) {
        scroll_to(offset);
        for (int i = 0; i < 300; ++i) {
            Object& cell = grid.grid->child(static_cast<std::size_t>(i));
            ASSERT_EQ(cell.rect(), GridScene::expected(i, offset)) << "cell " << i << " at offset " << offset;
        }
    }
    // A cell hidden and shown again while it is far off screen: the cells after it move up a place
    // and back, and once scrolled to, it is drawn, hit and tapped where it belongs.
    scroll_to(3000);
    Object& cell = grid.grid->child(4);
    cell.hide();
    host.frame();
    EXPECT_EQ(grid.grid->child(5).rect(), GridScene::expected(4, 3000));
    cell.show();
    host.frame();
    scroll_to(0);
    EXPECT_EQ(cell.rect(), GridScene::expected(4, 0));
    EXPECT_EQ(grid.grid->child(5).rect(), GridScene::expected(5, 0));
    EXPECT_LE(grid.grid->placed_begin(), 4u);
    EXPECT_GT(grid.grid->placed_end(), 4u);
    events.clear();
    host.tap(cell);
    EXPECT_EQ(events, std::vector<std::string> { "tap 4" });
}

TEST_F(FrameCost, TriggerPairsFollowCellsScrolledAwayAndMoved)
{
    start_grid(300);
    host.frame();
    std::vector<std::string> const first { "enter 0", "enter 1", "enter 2", "enter 3", "enter 4", "enter 5" };
    EXPECT_EQ(events, first);
    events.clear();

    // Far down: the top cells leave (no longer placed, still reported), rows 30 and 31 come in.
    scroll_to(3000);
    host.frame();
    std::vector<std::string> expected { "exit 0",   "exit 1",   "exit 2",   "exit 3",   "exit 4",   "exit 5",
                                        "enter 90", "enter 91", "enter 92", "enter 93", "enter 94", "enter 95" };
    EXPECT_EQ(events, expected);
    events.clear();

    // A cell moved away leaves; the one after it takes its place and enters if it was not in.
    grid.grid->child(91).set_parent(*grid.pool);
    host.frames(2);
    expected = { "exit 91", "enter 96" };
    EXPECT_EQ(events, expected);
    events.clear();

    // Back at the top the moved cell stays out.
    scroll_to(0);
    host.frame();
    expected = { "exit 90", "exit 92", "exit 93", "exit 94", "exit 95", "exit 96",
                 "enter 0", "enter 1", "enter 2", "enter 3", "enter 4", "enter 5" };
    EXPECT_EQ(events, expected);
}

// A grid of slots stands for all its cells and places the few it holds at their slots: its height
// is that of every row, a cell is drawn, hit and tapped at its slot, and a cell moved out and back
// to another slot within a frame is hit at its new place, not where the last pass put it.
TEST_F(FrameCost, AGridOfSlotsPlacesEachCellAtItsSlot)
{
    start_grid(0);
    auto& layout = *grid.grid->get<GridContainer>();
    layout.slots = 300;
    for (int slot : { 90, 91, 95 }) {
        Object& cell = grid.grid->add_child(std::to_string(slot));
        cell.grid_slot = slot;
        cell.add<HitArea>();
        cell.add<Button>().on_click([&cell] { record("tap " + cell.name); });
    }
    host.frame();
    scroll_to(3000);
    EXPECT_EQ(grid.scroll->max_offset(), 100 * 100 - 960) << "the height of all 100 rows";
    for (std::size_t i = 0; i < 3; ++i) {
        Object& cell = grid.grid->child(i);
        EXPECT_EQ(cell.rect(), GridScene::expected(cell.grid_slot, 3000)) << cell.name;
    }
    events.clear();
    host.tap(grid.grid->child(2));
    EXPECT_EQ(events, std::vector<std::string> { "tap 95" });

    // Slot 91's cell goes to the pool and comes back as slot 92, placed between its neighbours.
    Object& moved = grid.grid->child(1);
    moved.set_parent(*grid.pool);
    moved.grid_slot = 92;
    moved.name = "92";
    moved.set_parent(*grid.grid, 1);
    EXPECT_EQ(moved.rect(), GridScene::expected(92, 3000));
    events.clear();
    host.tap(moved);
    EXPECT_EQ(events.back(), "tap 92");
    std::vector<std::string> names;
    for (Object* cell : grid.grid->children())
        names.push_back(cell->name);
    EXPECT_EQ(names, (std::vector<std::string> { "90", "92", "95" })) << "placed at its index among its siblings";
}

// The rows of a grid that reach a band measured down from its top: a row that only touches the
// band's edge is out, a band beyond the last row holds none.
TEST(GridRows, RowsBetweenTheBandsEdges)
{
    GridContainer grid;
    grid.columns = 3;
    grid.cell_height = 100;
    grid.spacing = 10;
    grid.padding_top = 5;
    struct Case {
        int count;
        float from, to;
        std::pair<int, int> rows;
    };
    for (Case c : { Case { 30, 0, 960, { 0, 9 } },   // rows start at 5, 115, ..., 885 (the 9th, cut)
                    Case { 30, 105, 215, { 1, 2 } }, // row 0 ends at 105: it is out; row 1 spans the band
                    Case { 30, 106, 226, { 1, 3 } }, // row 2 begins at 225, inside the band
                    Case { 30, 2000, 3000, { 10, 10 } }, Case { 0, 0, 960, { 0, 0 } }, Case { 7, 0, 960, { 0, 3 } } }) {
        EXPECT_EQ(grid.rows_between(540, c.count, c.from, c.to), c.rows) << c.count << " " << c.from << "-" << c.to;
    }
}
