// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Object::copy_to copies an object with everything below it and every widget's settings: a field
// of a widget cannot be left behind by a copy that lists the fields it knows.
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/TextLabel.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace lumora::engine {
namespace {

// Game logic of its own object: a copy leaves it out.
struct Counter final : Component {
    std::string_view class_name() const override { return "Counter"; }
    int taps = 0;
};

TEST(ObjectCopy, CopiesTheTreeAndEveryWidgetButNotHandlersOrLogic)
{
    Engine engine;
    TestHost host { engine, 0.1 };
    // Set by the scene builder, which has run by the time host.start returns; the ASSERT_NE below
    // stops the test before a null copy is read.
    Object* copy = nullptr;
    int clicks = 0;
    engine.scenes().register_scene("A", [&](Scene& s) {
        Object& original = s.root().add_child("Option");
        original.tag = "Choice";
        original.layer = 3;
        original.layout.offset_max = { 40, 20 };
        // 0.5 here and 0.25 for the opacity are exact in binary, so the checks can compare floats
        // with EXPECT_EQ.
        original.set_scale(0.5f);
        auto& image = original.add<ImageView>();
        image.clear_when_empty = true;
        image.corner_radius = 6;
        image.color = Color { 200, 10, 10, 255 };
        original.add<Button>().on_click([&clicks] { ++clicks; });
        original.add<Counter>().taps = 4;
        Object& text = original.add_child("Label");
        auto& label = text.add<TextLabel>();
        label.text = "Sea";
        label.bold = true;
        text.add<OpacityGroup>().opacity = 0.25f;
        // Hidden before the copy is made, so the copy has to carry the shown state as well as the
        // widget settings.
        text.hide();
        // The copy lands beside its original under the same parent and with the same name, so it
        // is reached through the returned reference; a search for "Option" could not tell the two
        // apart.
        copy = &original.copy_to(s.root());
    });
    host.start("A");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Option");
    EXPECT_EQ(copy->tag, "Choice");
    EXPECT_EQ(copy->layer, 3);
    EXPECT_EQ(copy->layout.offset_max.x, 40);
    EXPECT_EQ(copy->scale().x, 0.5f);
    auto* image = copy->get<ImageView>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->clear_when_empty);
    EXPECT_EQ(image->corner_radius, 6);
    EXPECT_EQ(image->color, (Color { 200, 10, 10, 255 }));
    EXPECT_EQ(copy->get<Counter>(), nullptr);
    ASSERT_NE(copy->get<Button>(), nullptr);
    // Had the copy kept the original's handler, this click would raise the shared counter to 1.
    copy->get<Button>()->click();
    EXPECT_EQ(clicks, 0);

    ASSERT_EQ(copy->child_count(), 1u);
    Object& text = copy->child(0);
    EXPECT_EQ(text.name, "Label");
    EXPECT_FALSE(text.shown());
    ASSERT_NE(text.get<TextLabel>(), nullptr);
    EXPECT_EQ(text.get<TextLabel>()->text, "Sea");
    EXPECT_TRUE(text.get<TextLabel>()->bold);
    EXPECT_EQ(text.get<OpacityGroup>()->opacity, 0.25f);
    // A copied widget must point back to the object that now holds it; if it still named the
    // original's label object, changes made through it would reach the wrong tree.
    EXPECT_EQ(&text.get<TextLabel>()->object(), &text);
}

}
}
