// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/DesktopHost.h"

#include "platform/engine/AppFocus.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

#include <gtest/gtest.h>

namespace lumora::host::testing {

using namespace engine;

namespace {

// These tests drive a DesktopHost in process and check what reaches the engine and the app through
// it. One opens the host headless and compares the size of the pixels read back with the engine's
// screen size before and after a turn. The other feeds made-up SDL window events to the host,
// whose callback passes each focus change on to an AppFocus that tells its listening components.
class Listener final : public Component {
public:
    std::string_view class_name() const override { return "Listener"; }
};

SDL_Event window_event(Uint8 kind)
{
    // The empty braces zero the whole union, so fields the tests leave alone hold no stray values.
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

}

// Headless, the drawing surface follows the orientation: a landscape scene is drawn 1280 x 800.
TEST(DesktopHostTest, TurningTheScreenResizesWhatIsDrawn)
{
    Engine engine;
    engine.scenes().register_scene("T", [](Scene& s) { s.root().add_child("Empty"); });
    DesktopHost host(engine);
    HostOptions options;
    options.headless = true;
    ASSERT_TRUE(host.open(options).ok());
    engine.start("T");
    EXPECT_EQ(engine.screen_size(), (Vec2 { 540, 960 }));
    ASSERT_TRUE(host.frame());
    auto portrait = host.renderer()->read_pixels();
    ASSERT_TRUE(portrait.ok());
    EXPECT_EQ(portrait->width, 540);
    EXPECT_EQ(portrait->height, 960);

    // The turn happens on a host that is already open, so the next frame has to pick up the new
    // size without a second open. The landscape size is 1280 by 800, not the portrait 540 by 960
    // with its sides swapped.
    engine.set_orientation(Orientation::LandscapeLeft);
    EXPECT_EQ(engine.screen_size(), (Vec2 { 1280, 800 }));
    ASSERT_TRUE(host.frame());
    auto landscape = host.renderer()->read_pixels();
    ASSERT_TRUE(landscape.ok());
    EXPECT_EQ(landscape->width, 1280);
    EXPECT_EQ(landscape->height, 800);

    // Closing the window ends the loop.
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    host.handle_event(quit);
    EXPECT_FALSE(host.frame());
}

// Focus changes of the window reach the app's focus service, and only live listeners hear them.
TEST(DesktopHostTest, WindowFocusReachesListeners)
{
    Engine engine;
    AppFocus focus;
    std::vector<std::string> heard;
    // Filled while the scene is built, so that the test can destroy that object later from outside
    // the builder.
    Handle<Object> gone;
    engine.scenes().register_scene("T", [&](Scene& s) {
        auto& stays = s.root().add_child("Stays").add<Listener>();
        focus.listen(stays, [&](bool f) { heard.push_back(f ? "stays: gained" : "stays: lost"); });
        Object& goes = s.root().add_child("Goes");
        focus.listen(goes.add<Listener>(), [&](bool f) { heard.push_back(f ? "goes: gained" : "goes: lost"); });
        gone = goes;
    });
    DesktopHost host(engine);
    host.on_focus_change = [&](bool f) { focus.set_focused(f); };
    engine.start("T");

    host.handle_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    gone->destroy();
    host.handle_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    host.handle_event(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The first loss reaches both listeners. The second comes after one is destroyed and changes
    // nothing for the other, which already knows the focus is lost, so it adds no entry. The gain
    // then reaches only the survivor, which makes three entries for three events.
    EXPECT_EQ(heard, (std::vector<std::string> { "stays: lost", "goes: lost", "stays: gained" }));
    EXPECT_TRUE(focus.focused());
}

}
