// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The engine rules that app code relies on and a fault would hide: routines that must never
// resume, hiding and restarting, delayed calls, the frame order, trigger reports, scene loads.
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "support/TestHost.h"
#include "platform/engine/TriggerArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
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

// A component whose steps and routines write what happens into the shared event list.
class Probe final : public Component {
public:
    explicit Probe(std::string label = "p") : label(std::move(label)) { }
    std::string_view class_name() const override { return "Probe"; }
    std::string label;
    void on_load() override { record(label + ".load"); }
    void on_start() override { record(label + ".start"); }
    void on_shown() override { record(label + ".shown"); }
    void on_hidden() override { record(label + ".hidden"); }
    void on_destroy() override { record(label + ".destroy"); }
    void on_trigger_enter(Object& other) override { record(label + ".enter " + other.name); }
    void on_trigger_exit(Object& other) override { record(label + ".exit " + other.name); }

    Routine waits(std::string name, double seconds)
    {
        record(name + " begins");
        co_await wait_seconds(seconds);
        record(name + " resumed");
    }
    Routine restarts_itself()
    {
        record("self begins");
        co_await next_frame();
        record("self goes on");
        restart_routine("self", waits("replacement", 0.1));
        co_await wait_seconds(0.1);
        record("self resumed");
    }
    // Holds a local (as a routine holds its request) and runs out of memory after a wait.
    Routine runs_out_of_memory()
    {
        struct Held {
            ~Held() { record("held released"); }
        } held;
        co_await wait_seconds(0.1);
        throw std::bad_alloc();
    }
    Routine frames(std::string name)
    {
        record(name + " 0");
        co_await next_frame();
        record(name + " 1");
        co_await end_of_frame();
        record(name + " eof");
    }
};

struct Fixture : ::testing::Test {
    std::vector<std::string> events;
    Engine engine;
    TestHost host { engine, 0.1 };
    std::function<void(Scene&)> build = [](Scene&) {};

    void SetUp() override
    {
        g_events = &events;
        engine.scenes().register_scene("A", [this](Scene& s) { build(s); });
        engine.scenes().register_scene("B", [](Scene& s) { s.root().add_child("InB"); });
    }
    void TearDown() override { g_events = nullptr; }
    Probe& probe_on(Scene& s, std::string const& object, std::string const& label)
    {
        return s.root().add_child(object).add<Probe>(label);
    }
};

}

TEST_F(Fixture, LoadStepsInBuildOrderThenStartBeforeFirstFrame)
{
    build = [&](Scene& s) {
        auto& panel = s.root().add_child("Panel");
        panel.add<Probe>("second-object-first");
        s.root().add_child("Hidden").add<Probe>("hidden");
        s.find_any("Hidden")->hide();
        probe_on(s, "Other", "then");
    };
    host.start("A");
    EXPECT_EQ(events,
              (std::vector<std::string> { "second-object-first.load", "second-object-first.shown", "then.load",
                                          "then.shown" }));
    events.clear();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "second-object-first.start", "then.start" }));
    events.clear();
    host.scene().find_any("Hidden")->show();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "hidden.load", "hidden.shown", "hidden.start" }));
}

TEST_F(Fixture, StoppedHiddenOrRestartedRoutinesNeverResume)
{
    Probe* p = nullptr;
    build = [&](Scene& s) { p = &probe_on(s, "Holder", "p"); };
    host.start("A");
    host.frame();
    events.clear();

    p->start_routine("a", p->waits("stopped", 0.5));
    p->start_routine("b", p->waits("side-by-side 1", 0.5));
    p->start_routine("b", p->waits("side-by-side 2", 0.5));
    p->restart_routine("c", p->waits("restarted away", 0.5));
    p->restart_routine("c", p->waits("restarted", 0.5));
    p->stop_routines("a");
    host.advance(1);
    EXPECT_EQ(events,
              (std::vector<std::string> { "stopped begins", "side-by-side 1 begins", "side-by-side 2 begins",
                                          "restarted away begins", "restarted begins", "side-by-side 1 resumed",
                                          "side-by-side 2 resumed", "restarted resumed" }));

    events.clear();
    p->start_routine("d", p->waits("hidden", 0.3));
    p->object().hide();
    p->object().show();
    host.advance(1);
    EXPECT_EQ(events, (std::vector<std::string> { "hidden begins", "p.hidden", "p.shown" }));

    // Hiding a parent stops the routines of what is below it as well.
    Probe& child = p->object().add_child("Child").add<Probe>("c");
    host.frame();
    events.clear();
    child.start_routine("g", child.waits("below a hidden parent", 0.3));
    p->object().hide();
    p->object().show();
    host.advance(1);
    EXPECT_EQ(
        events,
        (std::vector<std::string> { "below a hidden parent begins", "p.hidden", "c.hidden", "p.shown", "c.shown" }));

    // A routine that restarts its own kind goes on to its next wait, then ends there for good.
    events.clear();
    p->restart_routine("self", p->restarts_itself());
    host.advance(1);
    EXPECT_EQ(
        events,
        (std::vector<std::string> { "self begins", "self goes on", "replacement begins", "replacement resumed" }));

    p->object().hide();
    events.clear();
    p->start_routine("e", p->waits("never started", 0.1));
    host.advance(0.5);
    EXPECT_TRUE(events.empty());
}

// Running out of memory ends that routine alone, with its locals and a log line; the others go on.
TEST_F(Fixture, RoutineOutOfMemoryEndsThatRoutineOnly)
{
    Probe* p = nullptr;
    build = [&](Scene& s) { p = &probe_on(s, "Holder", "p"); };
    host.start("A");
    host.frame();
    events.clear();
    lumora::Log::instance().clear();

    p->start_routine("reply", p->runs_out_of_memory());
    p->start_routine("other", p->waits("other", 0.3));
    host.advance(1);
    EXPECT_EQ(events, (std::vector<std::string> { "other begins", "held released", "other resumed" }));
    EXPECT_TRUE(lumora::Log::instance().contains("Routine reply ended: out of memory"));
    EXPECT_FALSE(p->routine_running("reply"));
}

TEST_F(Fixture, WaitsResumeAtTheirPointOfTheFrame)
{
    Probe* p = nullptr;
    build = [&](Scene& s) { p = &probe_on(s, "Holder", "p"); };
    host.start("A");
    host.frame();
    events.clear();
    p->start_routine("f", p->frames("f"));
    EXPECT_EQ(events, (std::vector<std::string> { "f 0" }));
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "f 0", "f 1", "f eof" }));

    // A wait of seconds resumes in the first frame at or after its time, not before.
    events.clear();
    p->start_routine("w", p->waits("w", 0.25));
    host.frame();
    host.frame();
    EXPECT_EQ(events.size(), 1u);
    host.frame();
    EXPECT_EQ(events.back(), "w resumed");
}

TEST_F(Fixture, DelayedCallsAreCancelledByNameAndDroppedWithTheirComponentOnly)
{
    Probe* p = nullptr;
    Probe* q = nullptr;
    build = [&](Scene& s) {
        p = &probe_on(s, "P", "p");
        q = &probe_on(s, "Q", "q");
    };
    host.start("A");
    p->call_later("Kept", 0.5, [] { record("Kept ran"); });
    p->call_later("Cancelled", 0.5, [] { record("Cancelled ran"); });
    p->cancel_call("Cancelled");
    q->call_later("Dropped", 0.5, [] { record("Dropped ran"); });
    q->object().remove(*q);
    p->object().hide(); // hiding does not drop a delayed call
    events.clear();
    host.advance(0.4);
    EXPECT_TRUE(events.empty());
    host.advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string> { "Kept ran" }));
}

TEST_F(Fixture, HandlesReadNoneOnceTheirTargetIsGone)
{
    Handle<Object> object;
    Handle<Probe> probe;
    build = [&](Scene& s) {
        auto& o = s.root().add_child("Tile");
        object = &o;
        probe = &o.add<Probe>("t");
    };
    host.start("A");
    ASSERT_TRUE(object && probe);
    object->remove(*probe);
    EXPECT_FALSE(probe);
    EXPECT_TRUE(object);
    object->destroy();
    EXPECT_FALSE(object);
    host.frame();
}

TEST_F(Fixture, TriggerReportsForOverlapShowHideAndMoves)
{
    Object* zone = nullptr;
    Object* tile = nullptr;
    Object* away = nullptr;
    build = [&](Scene& s) {
        zone = &s.root().add_child("Zone");
        zone->layout = RectSpec::box({ 0.5f, 0.5f }, 200, 200);
        zone->add<TriggerArea>();
        zone->add<Probe>("zone");
        auto& grid = s.root().add_child("Grid");
        tile = &grid.add_child("Tile");
        tile->layout = RectSpec::box({ 0.5f, 0.5f }, 50, 50);
        tile->add<HitArea>();
        tile->set_scale(0);
        away = &s.root().add_child("Away");
        away->layout = RectSpec::box({ 0, 0 }, 10, 10);
    };
    host.start("A");
    host.frame();
    events.clear();

    // Scale 0 covers nothing; scale 1 enters at the next fixed step.
    host.frame();
    EXPECT_TRUE(events.empty());
    tile->set_scale(1);
    host.frame();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.enter Tile" }));

    // Hiding and showing the zone in one call: the exit, then the enter, at the next fixed step.
    events.clear();
    zone->hide();
    zone->show();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.hidden", "zone.shown" }));
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.hidden", "zone.shown", "zone.exit Tile", "zone.enter Tile" }));

    // Moving the tile away counts as leaving.
    events.clear();
    tile->set_parent(*away);
    host.frame();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.exit Tile" }));

    // A destroyed tile that was inside is gone before the next step: no report names it, nothing breaks.
    tile->set_parent(host.scene().root());
    host.frame();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.exit Tile", "zone.enter Tile" }));

    // Hiding the hit side reports its exit; showing it again enters at the next overlap test.
    events.clear();
    tile->hide();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.exit Tile" }));
    tile->show();
    host.frame();
    EXPECT_EQ(events, (std::vector<std::string> { "zone.exit Tile", "zone.enter Tile" }));

    events.clear();
    tile->destroy();
    host.frame();
    host.frame();
    EXPECT_TRUE(events.empty());
}

TEST_F(Fixture, SceneLoadAtEndOfFrameDiscardsEverything)
{
    Probe* p = nullptr;
    build = [&](Scene& s) { p = &probe_on(s, "Holder", "p"); };
    host.start("A");
    host.frame();
    p->start_routine("r", p->waits("old routine", 0.2));
    p->call_later("Old", 0.2, [] { record("old call ran"); });
    engine.scenes().load("B");
    EXPECT_EQ(engine.active_scene_name(), "A");
    events.clear();
    host.frame();
    EXPECT_EQ(engine.active_scene_name(), "B");
    EXPECT_EQ(events, (std::vector<std::string> { "p.hidden", "p.destroy" }));
    host.advance(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(host.exists("InB"));
    EXPECT_FALSE(host.scene().find_any("Holder"));
}

// A tween and an animator state end when their length has passed on the scene clock, whatever the
// clock read when they began: frame times that add up to the length land on it exactly.
TEST(TimedEnds, TweenAndAnimatorStateEndAtTheirLength)
{
    for (int frames_before = 0; frames_before < 90; ++frames_before) {
        SCOPED_TRACE(frames_before);
        Engine engine;
        TestHost host { engine, 1.0 / 60 };
        Probe* p = nullptr;
        Animator* animator = nullptr;
        engine.scenes().register_scene("A", [&](Scene& s) {
            auto& o = s.root().add_child("Holder");
            p = &o.add<Probe>("p");
            animator = &o.add<Animator>();
        });
        host.start("A");
        host.frames(frames_before);
        float value = 0;
        bool tween_done = false;
        std::string ended;
        host.scene().tweens().start(
            *p, 0, 1, 0.2, [&](float v) { value = v; }, [&] { tween_done = true; });
        animator->add_state("Fade", 0.2);
        animator->on_state_end([&](std::string const& state) { ended = state; });
        animator->play("Fade");
        host.advance(0.1);
        EXPECT_FALSE(tween_done);
        EXPECT_EQ(ended, "");
        host.advance(0.1);
        EXPECT_TRUE(tween_done);
        EXPECT_EQ(value, 1.f);
        EXPECT_EQ(ended, "Fade");
    }
}
