// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumora::engine {

class Component;
class InputField;
class Object;
class Scene;

// Keys the engine passes on. Left, Right, Home and End also edit the focused field (the caret one
// character left or right, to the start or the end), SelectAll (Ctrl+A) selects all of its text.
// Find and Quit are the desktop's shortcuts for them (Ctrl+F, Ctrl+Q); BackTab is Shift+Tab.
// Back is the phone's back key; Escape is the desktop's Esc, which closes things but never quits.
enum class Key {
    Back,
    Space,
    Enter,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Tab,
    BackTab,
    Find,
    Quit,
    SelectAll,
    Escape,
};
char const* key_name(Key);
// The key of a name key_name gives, if any.
std::optional<Key> key_named(std::string_view name);

// Raw input for the engine, positions in screen space (origin bottom left, y up). The host and the
// script driver post events; once a frame the engine turns them into taps, drags, wheel steps, key
// presses and text for the focused field. A press and release without movement past the drag
// threshold is a tap at the press position; more movement is a drag from the press position. Taps
// and drags aim at the topmost tap target under the press and travel up its parent chain: a tap to
// the nearest handler, a drag to every receiver that takes part until one claims it.
class Input {
public:
    float drag_threshold = 8;

    void pointer_down(Vec2 position) { m_events.push_back({ Event::PointerDown, position }); }
    void pointer_move(Vec2 position) { m_events.push_back({ Event::PointerMove, position }); }
    void pointer_up(Vec2 position) { m_events.push_back({ Event::PointerUp, position }); }
    void wheel(Vec2 position, Vec2 amount) { m_events.push_back({ Event::Wheel, position, amount }); }
    void key_down(Key key) { m_events.push_back({ Event::KeyDown, {}, {}, key }); }
    void key_up(Key key) { m_events.push_back({ Event::KeyUp, {}, {}, key }); }
    void text(std::string utf8) { m_events.push_back({ Event::Text, {}, {}, Key::Back, std::move(utf8) }); }
    // Text from the clipboard for the focused field (Ctrl+V), pasted at the caret.
    void paste(std::string utf8) { m_events.push_back({ Event::Paste, {}, {}, Key::Back, std::move(utf8) }); }

    // Whether the key went down during this frame's input step, and how often (a script, or a
    // slow frame, can press a key more than once in one step).
    bool went_down(Key key) const { return m_down_this_frame.contains(key); }
    int presses(Key key) const { return static_cast<int>(m_down_this_frame.count(key)); }
    bool held(Key key) const { return m_held.contains(key); }
    bool dragging() const { return m_dragging; }
    // Events wait, the pointer is down or a key is held: the next frame has input to handle.
    bool busy() const { return !m_events.empty() || m_pressed || m_dragging || !m_held.empty(); }
    // Where the pointer was last seen.
    Vec2 pointer_position() const { return m_pointer_position; }

    InputField* focused() const { return m_focus.get(); }
    void set_focus(InputField* field);

    void dispatch(Scene&);
    void reset();

    // Objects under a point that can receive pointer input, topmost first.
    static std::vector<Object*> objects_at(Scene const&, Vec2 position);
    // The object whose handlers a tap at that point reaches: the topmost tap target there, then
    // the nearest handler in its parent chain; none when a tap there does nothing.
    static Object* tap_handler_at(Scene const&, Vec2 position);

private:
    struct Event {
        enum Kind { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, KeyUp, Text, Paste } kind;
        Vec2 position {};
        Vec2 amount {};
        Key key = Key::Back;
        std::string text {};
    };

    void handle_pointer(Scene&, Event const&);
    void handle_key(Event const&);
    void tap(Scene&, Vec2 position);
    void begin_drag(Scene&);
    void move_pointer(Scene&, Vec2 position);

    std::vector<Event> m_events;
    std::multiset<Key> m_down_this_frame;
    std::set<Key> m_held;
    Handle<InputField> m_focus;
    bool m_pressed = false;
    bool m_dragging = false;
    Vec2 m_press_position;
    Vec2 m_last_position;
    Vec2 m_pointer_position;
    std::vector<Handle<Component>> m_drag_receivers;
};

}
