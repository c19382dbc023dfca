// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Scene.h"
#include "search/SearchableDropDown.h"

#include <gtest/gtest.h>

namespace lumora::testing {
namespace {

using engine::Object;

std::vector<Pic> sky_catalog() { return { { 1, "Sky", "Night Sky", "Skyline" }, { 2, "Sea", "Moon", "Sky" } }; }

std::vector<std::string> listed(SearchableDropDown& d)
{
    std::vector<std::string> out;
    for (auto const& b : d.initializedButtons) {
        if (b && b->object().active())
            out.push_back(b->object().name);
    }
    return out;
}

bool list_open(SearchableDropDown& d) { return d.scrollRectTrans && d.scrollRectTrans->active(); }

float list_height(SearchApp& app)
{
    app.host().frame();
    return app.dropdown().scrollRectTrans->rect().h;
}

TEST(SuggestionDropDown, BuildsOneOptionButtonPerSuggestionNamedAfterIt)
{
    SearchApp app;
    app.start(sky_catalog());
    SearchableDropDown& d = app.dropdown();
    ASSERT_EQ(d.initializedButtons.size(), 5u);
    std::vector<std::string> names;
    for (auto const& b : d.initializedButtons)
        names.push_back(b->object().name);
    EXPECT_EQ(names, (std::vector<std::string> { "Moon", "Night Sky", "Sea", "Sky", "Skyline" }));
    EXPECT_EQ(d.initializedButtons[1]->object().parent(), d.content.get());
    EXPECT_FALSE(list_open(d));
    EXPECT_TRUE(d.isContentHidden);
}

TEST(SuggestionDropDown, TypingNarrowsTheListByASubstringInAnyCase)
{
    SearchApp app;
    app.start(sky_catalog());
    SearchableDropDown& d = app.dropdown();
    app.type_in_field("sky");
    EXPECT_EQ(listed(d), (std::vector<std::string> { "Night Sky", "Sky", "Skyline" }));
    EXPECT_TRUE(list_open(d));
    EXPECT_TRUE(d.blockerButton->object().active());
    EXPECT_EQ(d.ddButton->object().scale().y, -1.f);
    app.host().frame();
    EXPECT_FALSE(d.ddButton->object().rect().empty()) << "the turned arrow still covers its place";

    // An exact option leaves the list as it is: "Sea" is an option, so the list is not narrowed to it.
    app.manager().GirilenVeri->set_text("Sea");
    EXPECT_EQ(listed(d), (std::vector<std::string> { "Night Sky", "Sky", "Skyline" }));
    EXPECT_TRUE(list_open(d));

    // Nothing matches: the list, its blocker and the arrow close.
    app.manager().GirilenVeri->set_text("Skyz");
    EXPECT_FALSE(list_open(d));
    EXPECT_FALSE(d.blockerButton->object().active());
    EXPECT_TRUE(d.isContentHidden);
    EXPECT_EQ(d.ddButton->object().scale().y, 1.f);
}

TEST(SuggestionDropDown, AChosenSuggestionStaysAndAnyOtherTextGoesOneSecondAfterTheEdit)
{
    SearchApp app;
    app.start(sky_catalog());
    SearchableDropDown& d = app.dropdown();
    auto& field = *app.manager().GirilenVeri;
    std::vector<std::string> checked; // what the check reports once it has run
    d.OnValueChangedEvt.push_back([&](std::string const& value) { checked.push_back(value); });

    app.type_in_field("sky");
    app.host().tap("scrollRect/Skyline");
    EXPECT_EQ(field.text(), "Skyline");
    EXPECT_FALSE(list_open(d));
    app.host().advance(1.5);
    EXPECT_EQ(field.text(), "Skyline");
    EXPECT_EQ(checked, (std::vector<std::string> { "Skyline" }));

    app.type_in_field("ky");
    field.unfocus();
    app.host().advance(0.9);
    EXPECT_EQ(field.text(), "Skylineky");
    app.host().advance(0.2);
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(checked, (std::vector<std::string> { "Skyline", "" }));
}

TEST(SuggestionDropDown, TappingTheEmptyFieldOpensTheWholeListAndTheBlockerClosesIt)
{
    SearchApp app;
    app.start(sky_catalog());
    SearchableDropDown& d = app.dropdown();

    // An empty field: the whole list opens, as the arrow opens it (blocker and turned arrow).
    app.host().tap("GirilenVeri");
    EXPECT_TRUE(list_open(d));
    EXPECT_EQ(listed(d).size(), 5u);
    EXPECT_TRUE(d.blockerButton->object().active());
    EXPECT_EQ(d.ddButton->object().scale().y, -1.f);
    app.manager().GirilenVeri->set_text("zz"); // matches nothing: the list closes

    // A field with text: a tap on it opens nothing.
    app.manager().GirilenVeri->set_text_without_notify("Moon");
    app.host().tap("GirilenVeri");
    EXPECT_FALSE(list_open(d));

    // A list opened by typing closes with a tap beside it (over the sections), on the blocker.
    app.manager().GirilenVeri->set_text("sky");
    ASSERT_TRUE(list_open(d));
    app.host().tap_at_window({ 270, 700 });
    EXPECT_FALSE(list_open(d));
    EXPECT_FALSE(d.blockerButton->object().active());
    EXPECT_EQ(d.ddButton->object().scale().y, 1.f);
}

TEST(SuggestionDropDown, ListIsAsHighAsItsContentPlusFiveUpTo180)
{
    SearchApp app;
    app.start(sky_catalog());
    SearchableDropDown& d = app.dropdown();
    app.type_in_field("sky");
    // Three options of 40 with gaps of 2 and a padding of 4 above and below.
    EXPECT_FLOAT_EQ(list_height(app), 3 * 40 + 2 * 2 + 8 + 5);
    app.manager().GirilenVeri->set_text("");
    app.host().tap("ddButton");
    ASSERT_TRUE(list_open(d));
    EXPECT_FLOAT_EQ(list_height(app), 180);
}

TEST(SuggestionDropDown, EndingAnEmptyEditLogsThatNoValueWasEntered)
{
    SearchApp app;
    app.start(sky_catalog());
    app.host().tap("GirilenVeri");
    app.host().clear_log();
    app.manager().GirilenVeri->unfocus();
    EXPECT_TRUE(app.host().logged("no value entered "));
}

}
}
