// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Misuse of the engine stops the program with a message that says what to do instead, in the
// shipped (NDEBUG) build as in a debug one, rather than becoming a null dereference later.
#include "platform/core/Result.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::engine;

namespace {

struct NeverProvided { };

struct Misuse : ::testing::Test {
    Engine engine;
    TestHost host { engine, 0.1 };

    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        engine.scenes().register_scene("A", [](Scene& s) { s.root().add_child("Parent").add_child("Child"); });
        host.start("A");
    }
};

}

TEST_F(Misuse, StopsWithAMessageThatSaysWhatToDoInstead)
{
    Object& parent = *host.scene().find_any("Parent");
    Object& child = *host.scene().find_any("Child");
    EXPECT_DEATH(parent.set_parent(child), "set_parent would make a cycle: an object cannot move under itself");
    EXPECT_DEATH(engine.service<NeverProvided>(), "the host must call Engine::provide<T>\\(\\) first");
    EXPECT_DEATH(engine.scenes().load("Nowhere"); host.frame(), "register_scene\\(\\) it first");

    Handle<Object> gone(&child);
    child.destroy();
    host.frame();
    ASSERT_FALSE(gone);
    EXPECT_DEATH((void)gone->name, "Handle used after its target was destroyed: check it");

    Result<int, char> error('x');
    EXPECT_DEATH((void)error.value(), "Result::value\\(\\) on an error: check ok\\(\\) first");
}
