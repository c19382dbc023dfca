// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/InputMapper.h"

#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "support/TestHost.h"
#include "support/services/RecordingClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::host::testing {

using namespace engine;

namespace {

// Rounds each coordinate to the nearest whole unit before printing, so a tiny float error from
// scaling or flipping cannot change the logged string: 269.9999 and 720.0 give "270,720".
std::string fmt(Vec2 p)
{
    return std::to_string(static_cast<int>(std::lround(p.x))) + ","
        + std::to_string(static_cast<int>(std::lround(p.y)));
}

// Takes every kind of pointer input over the whole screen and writes down what reached it.
class Recorder final : public Component {
public:
    std::string_view class_name() const override { return "Recorder"; }
    // Borrowed, not owned: the scene builder sets it right after adding the component, and the
    // handlers below use it without a null check.
    std::vector<std::string>* log = nullptr;

    bool handles_tap() const override { return true; }
    void on_tap(Vec2 p) override { log->push_back("tap " + fmt(p)); }
    // Claiming the drag makes this component the one that gets its end. The expected logs then
    // hold a "drag from" and "drag to" pair and no tap for the same press.
    DragReply on_drag_begin(Vec2 p) override
    {
        log->push_back("drag from " + fmt(p));
        return DragReply::Claim;
    }
    void on_drag_end(Vec2 p) override { log->push_back("drag to " + fmt(p)); }
    bool on_wheel(Vec2 a) override
    {
        // Only the vertical amount is logged, and the cast drops its fraction, so cases should use
        // whole steps.
        log->push_back("wheel " + std::to_string(static_cast<int>(a.y)));
        return true;
    }
    // Keys are polled once a frame instead of arriving as calls. Each key is therefore logged at
    // most once per frame, and several keys of one frame come out in the order of the Key enum,
    // not the order they were pressed. A key declared after Escape would not be seen, because the
    // loop ends there.
    void on_frame() override
    {
        for (int k = 0; k <= static_cast<int>(Key::Escape); ++k) {
            if (engine().input().went_down(static_cast<Key>(k)))
                log->push_back(std::string("key ") + key_name(static_cast<Key>(k)));
        }
    }
};

// Positions are window pixels with y counted from the top. SDL sets `which` to SDL_TOUCH_MOUSEID
// on mouse events it makes from touches; the default 0 stands for an ordinary mouse.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e {};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button state stays zero, so the event itself does not say whether a button is held; only a
// button event handled earlier can make it part of a drag.
SDL_Event mouse_motion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels: 0.5, 0.25 on a 540 x 960
// screen is 270 across and 240 down, which is 720 from the bottom.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1)
{
    SDL_Event e {};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// `repeat` marks the further key-down events that the system sends while a key is held.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false, Uint16 mod = KMOD_NONE)
{
    SDL_Event e {};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A key pressed and let go, with modifiers.
std::vector<SDL_Event> press(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    return { key(SDL_KEYDOWN, sym, false, mod), key(SDL_KEYUP, sym, false, mod) };
}

// The event holds its text in a fixed array. Longer text is cut to fit and still terminated, and
// the cut could fall inside a multi-byte letter, so keep the strings short.
SDL_Event text_input(char const* utf8)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

// Fills both the exact and the whole-step amount, as SDL does; a fraction such as 0.5 would leave
// the whole-step field at 0.
SDL_Event wheel(float y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Builds a fresh engine, scene and mapper for each test: a recorder over the screen and a text
// field, with events going straight to the mapper and results read from the log or the field.
class InputMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The height fixes the flipped positions the tests expect: 50 from the top becomes 960 -
        // 50 = 910.
        engine.set_screen_size(540, 960);
        engine.scenes().register_scene("T", [this](Scene& s) {
            Object& all = s.root().add_child("All");
            all.add<Recorder>().log = &log;
            Object& field = s.root().add_child("Field");
            // A small box in the middle, away from the points the pointer cases press.
            field.layout = RectSpec::box({ 0.5f, 0.5f }, 10, 10);
            // The local object hides the member of the same name, hence `this->`.
            this->field = field.add<InputField>();
        });
        host.start("T");
        host.frame();
    }

    // Handles the whole list before running one frame, so everything in one call falls into the
    // same frame. Use separate calls for steps that must be seen one after the other.
    void play(std::vector<SDL_Event> const& events)
    {
        for (auto const& e : events)
            mapper.handle(e);
        host.frame();
    }

    // Declared before the host and the mapper, which are both constructed with it; members are
    // built in this order.
    Engine engine;
    TestHost host { engine };
    InputMapper mapper { engine };
    std::vector<std::string> log;
    Handle<InputField> field;
};

}

// Window positions (y down) arrive in screen space (y up); only the left button and the first
// finger point; SDL's mouse copies of touches are not pressed twice.
TEST_F(InputMapperTest, PointerEventsBecomeTapsAndDrags)
{
    // The whole log is compared, so an empty `expected` means that nothing may reach the recorder.
    struct Case {
        char const* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    Case const cases[] {
        { "left click",
          { mouse_button(SDL_MOUSEBUTTONDOWN, 100, 50), mouse_button(SDL_MOUSEBUTTONUP, 100, 50) },
          { "tap 100,910" } },
        { "right click",
          { mouse_button(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT),
            mouse_button(SDL_MOUSEBUTTONUP, 100, 50, SDL_BUTTON_RIGHT) },
          {} },
        { "mouse copy of a touch",
          { mouse_button(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
            mouse_button(SDL_MOUSEBUTTONUP, 100, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID) },
          {} },
        { "press, move, release",
          { mouse_button(SDL_MOUSEBUTTONDOWN, 100, 50), mouse_motion(120, 50), mouse_motion(140, 50),
            mouse_button(SDL_MOUSEBUTTONUP, 140, 50) },
          { "drag from 100,910", "drag to 140,910" } },
        { "motion without a press", { mouse_motion(10, 10), mouse_motion(300, 300) }, {} },
        { "finger tap", { finger(SDL_FINGERDOWN, 0.5f, 0.25f), finger(SDL_FINGERUP, 0.5f, 0.25f) }, { "tap 270,720" } },
        { "second finger ignored",
          { finger(SDL_FINGERDOWN, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2),
            finger(SDL_FINGERUP, 0.1f, 0.1f, 2), finger(SDL_FINGERUP, 0.5f, 0.25f) },
          { "tap 270,720" } },
        { "wheel up", { wheel(1) }, { "wheel 1" } },
    };
    for (auto const& c : cases) {
        // Only the log starts anew; engine and mapper carry over, so a case has to release what it
        // presses or the next one inherits it.
        log.clear();
        play(c.events);
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// A window the host scales itself (X11 at Xft.dpi 192) is twice the pixels of its layout: its
// clicks and moves land where the layout has them.
TEST_F(InputMapperTest, AScaledWindowsPixelsBecomeLayoutUnits)
{
    // Pixels are halved before the flip: 200,100 becomes 100,50 and then 100,910, and the release
    // at 280 lands at 140.
    mapper.set_window_scale(2);
    play({ mouse_button(SDL_MOUSEBUTTONDOWN, 200, 100), mouse_button(SDL_MOUSEBUTTONUP, 200, 100) });
    play({ mouse_button(SDL_MOUSEBUTTONDOWN, 200, 100), mouse_motion(240, 100), mouse_motion(280, 100),
           mouse_button(SDL_MOUSEBUTTONUP, 280, 100) });
    EXPECT_EQ(log, (std::vector<std::string> { "tap 100,910", "drag from 100,910", "drag to 140,910" }));
}

TEST_F(InputMapperTest, KeysAndTextReachTheEngine)
{
    struct Case {
        char const* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    Case const cases[] {
        { "escape is its own key", { key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE) }, { "key escape" } },
        { "android back", { key(SDL_KEYDOWN, SDLK_AC_BACK), key(SDL_KEYUP, SDLK_AC_BACK) }, { "key back" } },
        { "return and keypad enter", { key(SDL_KEYDOWN, SDLK_RETURN), key(SDL_KEYUP, SDLK_RETURN) }, { "key enter" } },
        { "space", { key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE) }, { "key space" } },
        { "other keys", { key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_a) }, {} },
        { "held escape counts once",
          { key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true) },
          { "key escape" } },
        { "arrows and pages",
          { key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_PAGEDOWN), key(SDL_KEYDOWN, SDLK_END) },
          { "key left", "key pagedown", "key end" } },
        { "a held arrow goes on", { key(SDL_KEYDOWN, SDLK_DOWN, true) }, { "key down" } },
        { "a held escape does not", { key(SDL_KEYDOWN, SDLK_ESCAPE, true) }, {} },
        { "tab and shift+tab",
          { key(SDL_KEYDOWN, SDLK_TAB), key(SDL_KEYDOWN, SDLK_TAB, false, KMOD_LSHIFT) },
          { "key tab", "key shift+tab" } },
        { "ctrl+f finds, ctrl+q quits",
          { key(SDL_KEYDOWN, SDLK_f, false, KMOD_LCTRL), key(SDL_KEYDOWN, SDLK_q, false, KMOD_RCTRL) },
          { "key find", "key quit" } },
        { "other ctrl keys", { key(SDL_KEYDOWN, SDLK_x, false, KMOD_LCTRL) }, {} },
    };
    for (auto const& c : cases) {
        log.clear();
        play(c.events);
        // Some cases leave Escape down, so it is let go before the next one. This runs an extra
        // frame before the check, and a key wrongly logged there would fail the case too.
        play({ key(SDL_KEYUP, SDLK_ESCAPE) });
        EXPECT_EQ(log, c.expected) << c.name;
    }

    field->focus();
    engine.input().set_focus(field.get());
    // The text is five bytes, as ı and ş take two each. Backspace must remove both bytes of ş and
    // leave the three of "kı".
    play({ text_input("kış"), key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYUP, SDLK_BACKSPACE) });
    EXPECT_EQ(field->text(), "kı");
}

// The focused field's editing keys: paste from the clipboard (one line, trimmed), select all, and
// the caret moved by whole characters, so what is typed next goes where the user put the caret.
TEST_F(InputMapperTest, EditingKeysPasteSelectAndMoveTheCaret)
{
    // Handed to the engine once and refilled by each case below.
    services::testing::RecordingClipboard clipboard;
    engine.provide<services::Clipboard>(clipboard);
    struct Case {
        char const* name;
        std::string start;
        std::string clipboard; // empty: nothing on it
        // Each inner list is played in a frame of its own.
        std::vector<std::vector<SDL_Event>> keys;
        std::string expected;
    };
    // Expected texts show the caret through where the next typed mark lands. In "Night" the press
    // and two repeats move it from 5 to 2, giving "Ni|ght". In "kış" two steps left go from byte 5
    // to 3 to 1, so X follows k. In the pasted line \r and \n each become a space, hence two
    // between the words, while the outer blanks go.
    Case const cases[] {
        { "paste at the caret", "Night ", "Sky", { press(SDLK_v, KMOD_LCTRL) }, "Night Sky" },
        { "a pasted line loses its breaks and outer spaces",
          "",
          "  Sea\r\nside\t\n",
          { press(SDLK_v, KMOD_RCTRL) },
          "Sea  side" },
        { "a V without Ctrl is no paste", "a", "Sky", { press(SDLK_v) }, "a" },
        { "an empty clipboard pastes nothing", "a", "", { press(SDLK_v, KMOD_LCTRL) }, "a" },
        { "select all, then typing replaces", "Moon", "", { press(SDLK_a, KMOD_LCTRL), { text_input("Sun") } }, "Sun" },
        { "select all, then paste replaces",
          "Moon",
          "Sea",
          { press(SDLK_a, KMOD_LCTRL), press(SDLK_v, KMOD_LCTRL) },
          "Sea" },
        { "select all, then backspace clears", "Moon", "", { press(SDLK_a, KMOD_LCTRL), press(SDLK_BACKSPACE) }, "" },
        { "left twice over a two-byte letter",
          "kış",
          "",
          { press(SDLK_LEFT), press(SDLK_LEFT), { text_input("X") } },
          "kXış" },
        { "home, then right", "Sea", "", { press(SDLK_HOME), press(SDLK_RIGHT), { text_input("-") } }, "S-ea" },
        { "home, then end", "Sea", "", { press(SDLK_HOME), press(SDLK_END), { text_input("!") } }, "Sea!" },
        { "a held left moves on",
          "Night",
          "",
          { { key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_LEFT, true), key(SDL_KEYDOWN, SDLK_LEFT, true),
              key(SDL_KEYUP, SDLK_LEFT) },
            { text_input("|") } },
          "Ni|ght" },
        { "left at the start and right at the end stay",
          "ab",
          "",
          { press(SDLK_HOME),
            press(SDLK_LEFT),
            { text_input("<") },
            press(SDLK_END),
            press(SDLK_RIGHT),
            { text_input(">") } },
          "<ab>" },
        { "left after select all goes to the start",
          "ab",
          "",
          { press(SDLK_a, KMOD_LCTRL), press(SDLK_LEFT), { text_input("^") } },
          "^ab" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.copied.clear();
        // An empty string leaves the list without an entry, instead of adding an empty one.
        if (!c.clipboard.empty())
            clipboard.copied.push_back(c.clipboard);
        field->set_text(c.start);
        // Focus is dropped and taken again after the text is set, so that each case begins as a
        // newly focused field. The cases count on the caret then being at the end, as in "Night "
        // followed by the pasted "Sky".
        field->unfocus();
        field->focus();
        for (auto const& events : c.keys)
            play(events);
        EXPECT_EQ(field->text(), c.expected);
    }
}

}
