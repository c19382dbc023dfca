#include "platform/engine/Engine.h"
#include "platform/engine/TestHost.h"
#include "platform/services/OverlaySpinnerDialog.h"

#include <gtest/gtest.h>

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

}
}
