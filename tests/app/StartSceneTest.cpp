// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The start scene hands over to "Menu" after 0.1 s, and the controller's start-up runs there.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"

#include <gtest/gtest.h>

using lumora::testing::AppHarness;

TEST(StartScene, SwitchesToMenuAfterATenthOfASecond)
{
    AppHarness app;
    app.start("Start");
    app.host().advance(0.095);
    EXPECT_EQ(app.engine().active_scene_name(), "Start");
    EXPECT_EQ(app.server().count(AppHarness::catalog_path("Menu")), 0u);

    app.host().advance(0.01);
    ASSERT_EQ(app.engine().active_scene_name(), "Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.manager().OyunGorunum, "PhoneFull");
    EXPECT_EQ(app.server().count(AppHarness::catalog_path("Menu")), 1u);
    EXPECT_EQ(app.server().count(AppHarness::probe_path), 1u);
}
