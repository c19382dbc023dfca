// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Engine.h"
#include "support/TestHost.h"
#include "platform/services/overlays/OverlaySpinnerDialog.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumora::services {
namespace {

TEST(OverlaySpinnerDialog, ShowsTheNewestSpinnerAndGoesWithTheLast)
{
    engine::Engine engine;
    engine::TestHost host(engine);
    OverlaySpinnerDialog dialog;
    engine.scenes().register_scene("S", [&](engine::Scene& scene) {
        engine::Object& o = scene.root().add_child("SpinnerOverlay");
        auto& overlay = o.add<SpinnerOverlay>();
        overlay.card = &o.add<engine::ImageView>();
        overlay.title = &o.add_child("Title").add<engine::TextLabel>();
        overlay.message = &o.add_child("Message").add<engine::TextLabel>();
        o.hide();
        dialog.attach(overlay);
    });
    host.start("S");
    engine::Object& object = *host.scene().find_any("SpinnerOverlay");
    auto& overlay = *object.get<SpinnerOverlay>();

    auto home = dialog.create("Home Screen", "Processing...", SpinnerTheme::Dark);
    EXPECT_FALSE(object.active()); // made, not shown
    home->show();
    auto lock = dialog.create("Lock Screen", "Processing...", SpinnerTheme::Light);
    lock->show();
    EXPECT_TRUE(object.active());
    EXPECT_EQ(overlay.title->text, "Lock Screen");
    home->dismiss();
    EXPECT_EQ(overlay.title->text, "Lock Screen");
    ASSERT_EQ(dialog.showing().size(), 1u);
    lock.reset(); // a spinner that goes away is dismissed
    EXPECT_FALSE(object.active());
    EXPECT_TRUE(dialog.showing().empty());

    home->show();
    EXPECT_EQ(overlay.title->text, "Home Screen");
    EXPECT_EQ(overlay.message->text, "Processing...");
    EXPECT_EQ(overlay.card->color, (engine::Color { 34, 36, 46, 255 })); // the dark card
}

// Frames are drawn only when what they show changed: an idle scene draws none, while a shown
// spinner draws every frame; the clock and due work go on either way, and the engine tells the
// host how long it may sleep.
TEST(OverlaySpinnerDialog, AnIdleSceneDrawsNothingWhileASpinnerDrawsEveryFrame)
{
    engine::Engine engine;
    engine::TestHost host(engine);
    OverlaySpinnerDialog dialog;
    engine::Object* tile = nullptr;
    bool called = false;
    engine.scenes().register_scene("S", [&](engine::Scene& scene) {
        tile = &scene.root().add_child("Tile");
        tile->layout = engine::RectSpec::box({ 0.5f, 0.5f }, 100, 100);
        tile->add<engine::ImageView>();
        tile->add_child("Caption").add<engine::TextLabel>().text = "Sea";
        engine::Object& o = scene.root().add_child("SpinnerOverlay");
        auto& overlay = o.add<SpinnerOverlay>();
        overlay.card = &o.add<engine::ImageView>();
        overlay.title = &o.add_child("Title").add<engine::TextLabel>();
        overlay.message = &o.add_child("Message").add<engine::TextLabel>();
        overlay.mark = &o.add_child("Mark");
        overlay.mark->add<engine::ImageView>();
        o.hide();
        dialog.attach(overlay);
    });
    host.start("S");
    host.frames(2);
    auto& view = *tile->get<engine::ImageView>();
    tile->get<engine::ImageView>()->call_later("Due", 2.5, [&] { called = true; });

    // Idle: a second of frames, none drawn; the host may sleep until the call is due.
    std::uint64_t drawn = engine.frames_drawn();
    EXPECT_NEAR(engine.seconds_until_next_frame(), 2.5 - host.frame_seconds(), 0.02);
    host.advance(1.0);
    EXPECT_EQ(engine.frames_drawn(), drawn);
    EXPECT_FALSE(engine.drew_last_frame());

    // A change that shows is drawn once; the call runs at its time without any drawing.
    view.color = { 10, 20, 30, 255 };
    host.frame();
    EXPECT_EQ(engine.frames_drawn(), drawn + 1);
    host.frames(2);
    drawn = engine.frames_drawn();
    host.advance(1.5);
    EXPECT_TRUE(called);
    EXPECT_EQ(engine.frames_drawn(), drawn);
    EXPECT_EQ(engine.seconds_until_next_frame(), std::numeric_limits<double>::infinity());

    // A spinner keeps drawing every frame, and asks for the next one at once.
    auto spinner = dialog.create("Home Screen", "Processing...", SpinnerTheme::Dark);
    spinner->show();
    host.frame();
    drawn = engine.frames_drawn();
    int const frames = static_cast<int>(1.0 / host.frame_seconds());
    host.frames(frames);
    EXPECT_EQ(engine.frames_drawn(), drawn + static_cast<std::uint64_t>(frames));
    EXPECT_EQ(engine.seconds_until_next_frame(), 0);

    // Gone again: idle again, nothing drawn after the frame that takes it away.
    spinner->dismiss();
    host.frames(2);
    drawn = engine.frames_drawn();
    host.advance(1.0);
    EXPECT_EQ(engine.frames_drawn(), drawn);

    // Every frame is drawn when asked for.
    engine.set_redraw(engine::Redraw::Always);
    host.frames(10);
    EXPECT_EQ(engine.frames_drawn(), drawn + 10);
}

}
}
