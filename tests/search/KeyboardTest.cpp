// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Scene.h"
#include "search/KeyboardController.h"

#include <gtest/gtest.h>

namespace lumora::testing {
namespace {

// Dereferences both the keyboard object and its controller, so it may be called only after the app
// has started a scene that has them.
KeyboardController& controller(SearchApp& app) { return *app.manager().KlawyeObje->get<KeyboardController>(); }

// Leaves the panel fully faded in. Tests that tap keys need this, because the input area takes no
// taps while it is still fading.
void open_keyboard(SearchApp& app)
{
    app.host().tap("KeyboardButton");
    app.host().advance(KeyboardController::fade_seconds);
}

TEST(KeyboardPanel, InputAreaFadesInOverAFifthOfASecond)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" } });
    app.host().tap("KeyboardButton");
    engine::OpacityGroup& area = *controller(app).inputArea;
    // Half of the 0.2 second fade gives opacity 0.1 / 0.2 = 0.5. Taps stay off until the fade is
    // complete, not merely until the keys can be seen.
    app.host().advance(0.1);
    EXPECT_FLOAT_EQ(area.opacity, 0.5f);
    EXPECT_FALSE(area.interactable);
    EXPECT_FALSE(area.receives_taps);
    app.host().advance(0.1);
    EXPECT_FLOAT_EQ(area.opacity, 1);
    EXPECT_TRUE(area.interactable);
    EXPECT_TRUE(area.receives_taps);
}

TEST(KeyboardPanel, KeysTypeIntoTheFieldWithoutEndingItsEdit)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" } });
    open_keyboard(app);
    auto& field = *app.manager().GirilenVeri;
    EXPECT_TRUE(field.focused());

    app.host().tap("Key_Back");
    EXPECT_EQ(field.text(), "") << "back on an empty field leaves it empty";
    // Shift holds for one key only: the s comes out as a capital and the k after it does not,
    // giving "Sk".
    for (char const* key : { "Key_Shift", "Key_s", "Key_k" })
        app.host().tap(key);
    EXPECT_EQ(field.text(), "Sk");
    // "Sk" is no keyword of this catalog, so the wait gives the check on unknown text time to act
    // if a key tap had ended the edit.
    app.host().advance(1.5);
    EXPECT_EQ(field.text(), "Sk") << "a key tap must not end the edit, or the check would empty the field";
    EXPECT_TRUE(field.focused());
    app.host().tap("Key_Back");
    EXPECT_EQ(field.text(), "S");
    // The caret has to follow the deletion to the end, or the letters typed next would land in
    // front of the S.
    EXPECT_EQ(field.caret(), field.text().size());

    // The physical keyboard types into the same field, and so do the space and digit keys.
    app.host().type("ea");
    EXPECT_EQ(field.text(), "Sea");
    for (char const* key : { "Key_Space", "Key_7" })
        app.host().tap(key);
    EXPECT_EQ(field.text(), "Sea 7");
}

TEST(KeyboardPanel, TheFieldTakesTheFocusBackEachFrameOnlyWhileThePanelIsOpen)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" } });
    open_keyboard(app);
    auto& field = *app.manager().GirilenVeri;
    // Focus is taken away by hand, and a single frame must be enough for the open panel to bring
    // it back.
    field.unfocus();
    app.host().frame();
    EXPECT_TRUE(field.focused());

    // The frame after closing is the one that would restore the focus if the panel were still
    // doing so.
    app.host().tap("KeyboardCloseButton");
    app.host().frame();
    EXPECT_FALSE(field.focused());
}

TEST(KeyboardPanel, ClosingEmptiesTheFieldAndHidesTheKeys)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" } });
    open_keyboard(app);
    app.host().tap("Key_s");
    app.host().tap("KeyboardCloseButton");
    EXPECT_EQ(app.manager().GirilenVeri->text(), "");
    EXPECT_FALSE(app.manager().GirilenVeri->focused());
    // Nothing is advanced between the tap and these checks, so closing has to hide everything at
    // once, without a fade out.
    EXPECT_FALSE(controller(app).keyboard->visible());
    EXPECT_EQ(controller(app).inputArea->opacity, 0);
    EXPECT_FALSE(app.manager().KlawyeObje->active());
}

TEST(KeyboardPanel, EnterFromTheWindowSearchesAndClosesThePanel)
{
    SearchApp app;
    app.start({ { 1, "Sea", "Sky", "Moon" }, { 2, "Sky", "Sky", "Sea" } });
    open_keyboard(app);
    app.host().type("sea");
    app.host().key(engine::Key::Enter);
    // Lower-case "sea" finds the keyword "Sea" in the first slot of picture 1 and the third slot
    // of picture 2; the higher identifier comes first.
    EXPECT_EQ(app.manager().IDAnaListe, (std::vector<std::int32_t> { 2, 1 }));
    EXPECT_FALSE(app.manager().KlawyeObje->active());
    // Unlike the close button, a search leaves the field filled, and with the catalog's spelling
    // in place of the typed one.
    EXPECT_EQ(app.manager().GirilenVeri->text(), "Sea");
}

}
}
