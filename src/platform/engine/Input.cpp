// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Input.h"

#include "platform/engine/Component.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Scene.h"

#include <algorithm>

namespace lumora::engine {

// There is no default case, so a compiler can point out a key added without a name. key_named
// relies on the names being distinct.
char const* key_name(Key key)
{
    switch (key) {
    case Key::Back: return "back";
    case Key::Space: return "space";
    case Key::Enter: return "enter";
    case Key::Backspace: return "backspace";
    case Key::Left: return "left";
    case Key::Right: return "right";
    case Key::Up: return "up";
    case Key::Down: return "down";
    case Key::PageUp: return "pageup";
    case Key::PageDown: return "pagedown";
    case Key::Home: return "home";
    case Key::End: return "end";
    case Key::Tab: return "tab";
    case Key::BackTab: return "shift+tab";
    case Key::Find: return "find";
    case Key::Quit: return "quit";
    case Key::SelectAll: return "select-all";
    case Key::Escape: return "escape";
    }
    return "?";
}

// Tries the keys by number up to Escape, so Escape must stay the last key and the values must
// follow one another; a key placed after it would not be found.
std::optional<Key> key_named(std::string_view name)
{
    for (int k = 0; k <= static_cast<int>(Key::Escape); ++k) {
        if (name == key_name(static_cast<Key>(k)))
            return static_cast<Key>(k);
    }
    return std::nullopt;
}

void Input::set_focus(InputField* field)
{
    InputField* old = m_focus.get();
    if (old == field)
        return;
    // The new focus is stored before the old field is told, so whatever unfocus() sets off already
    // finds the new field here.
    m_focus = Handle<InputField>(field);
    if (old)
        old->unfocus();
}

void Input::reset()
{
    m_events.clear();
    m_down_this_frame.clear();
    m_held.clear();
    // The focus is dropped without a call to unfocus(), unlike in set_focus.
    m_focus.reset();
    m_pressed = false;
    m_dragging = false;
    m_drag_receivers.clear();
}

std::vector<Object*> Input::objects_at(Scene const& scene, Vec2 position)
{
    std::vector<Object*> out;
    // Every object that can be on screen, in tree order: of a large grid only the cells the last
    // layout pass placed (the others lie outside its viewport).
    std::vector<Object*> all;
    std::vector<Object*> stack;
    Object const& root = scene.root();
    // Children are pushed last to first, so that the first is popped first and `all` ends up in
    // tree order. A hidden object is skipped with everything below it.
    for (std::size_t i = root.placed_end(); i-- > root.placed_begin();)
        stack.push_back(&root.child(i));
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->shown())
            continue;
        all.push_back(o);
        for (std::size_t i = o->placed_end(); i-- > o->placed_begin();)
            stack.push_back(&o->child(i));
    }
    // Read backwards, because what comes later in the tree lies on top: callers take the first
    // match as the topmost.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Object* o = *it;
        if (o->active() && o->visible_rect().contains(position) && taps_reach(*o))
            out.push_back(o);
    }
    return out;
}

void Input::dispatch(Scene& scene)
{
    // A key counts as pressed this frame from one dispatch to the next.
    m_down_this_frame.clear();
    // The batch is taken out first, so an event queued by a handler waits for the next dispatch
    // and cannot disturb this loop. The clear() is needed because a moved-from vector has no
    // promised content.
    auto events = std::move(m_events);
    m_events.clear();
    for (auto const& e : events) {
        switch (e.kind) {
        case Event::PointerDown:
        case Event::PointerMove:
        case Event::PointerUp: handle_pointer(scene, e); break;
        case Event::Wheel:
            // Objects are asked from the topmost down, and the first component that takes the
            // wheel ends the search; the goto leaves both loops at once.
            for (Object* o : objects_at(scene, e.position)) {
                for (Component* c : o->components()) {
                    if (c->on_wheel(e.amount))
                        goto wheel_done;
                }
            }
        wheel_done:
            break;
        case Event::KeyDown:
        case Event::KeyUp: handle_key(e); break;
        case Event::Text:
            if (InputField* f = m_focus.get())
                f->type(e.text);
            break;
        case Event::Paste:
            if (InputField* f = m_focus.get())
                f->paste(e.text);
            break;
        }
    }
}

void Input::handle_pointer(Scene& scene, Event const& e)
{
    m_pointer_position = e.position;
    switch (e.kind) {
    default: break;
    // A press reaches no component yet: whether it is a tap or a drag is known only once the
    // pointer moves or is released.
    case Event::PointerDown:
        m_pressed = true;
        m_dragging = false;
        m_press_position = e.position;
        m_last_position = e.position;
        m_drag_receivers.clear();
        break;
    case Event::PointerMove:
        if (m_pressed)
            move_pointer(scene, e.position);
        break;
    case Event::PointerUp:
        if (!m_pressed)
            break;
        // The release may be the first event beyond the threshold, so a quick swipe without moves
        // between still becomes a drag and not a tap.
        move_pointer(scene, e.position);
        if (m_dragging) {
            // A copy, since a handler may change the list, for instance through reset(). Receivers
            // destroyed during the drag read as none and are skipped.
            auto receivers = m_drag_receivers;
            for (auto const& h : receivers) {
                if (Component* c = h.get())
                    c->on_drag_end(e.position);
            }
        } else {
            // The tap lands where the press began, not where the pointer drifted to within the
            // threshold.
            tap(scene, m_press_position);
        }
        m_pressed = false;
        m_dragging = false;
        m_drag_receivers.clear();
        break;
    }
}

void Input::move_pointer(Scene& scene, Vec2 position)
{
    // The distance is measured from the press, so slow movement adds up. Once begun, a drag stays
    // one even if the pointer returns.
    if (!m_dragging && (position - m_press_position).length() > drag_threshold)
        begin_drag(scene);
    if (!m_dragging || position == m_last_position)
        return;
    // The last position is still that of the press when a drag begins, so the first delta includes
    // the way to the threshold: pressed at x 100 and begun at 120, it is 20.
    Vec2 delta = position - m_last_position;
    m_last_position = position;
    for (auto const& h : std::vector(m_drag_receivers)) {
        if (Component* c = h.get())
            c->on_drag_move(position, delta);
    }
}

void Input::begin_drag(Scene& scene)
{
    // Set even if nobody takes the drag, so a swipe that no component wants does not end as a tap.
    m_dragging = true;
    m_drag_receivers.clear();
    // The drag starts at the topmost object under the pointer (the topmost tap target, as a tap
    // would) and goes up its parent chain: each receiver takes part or not, until one claims it.
    // So a swipe over a panel never reaches a section behind it that is not its parent.
    auto under = objects_at(scene, m_press_position);
    Object* start = nullptr;
    for (Object* o : under) {
        auto comps = o->components();
        if (std::any_of(comps.begin(), comps.end(), [](Component* c) { return c->is_tap_target(); })) {
            start = o;
            break;
        }
    }
    // Without a target under the pointer (a gap between tiles), every object under it is offered
    // the drag, topmost first.
    std::vector<Object*> chain;
    if (start) {
        // Stops below the root, which has no parent and so is not offered the drag.
        for (Object* o = start; o && o->parent(); o = o->parent())
            chain.push_back(o);
    } else {
        chain = under;
    }
    for (Object* o : chain) {
        for (Component* c : o->components()) {
            DragReply reply = c->on_drag_begin(m_press_position);
            if (reply == DragReply::Ignore)
                continue;
            // Components that joined before another claims the drag stay in the list and get its
            // moves too.
            m_drag_receivers.emplace_back(c);
            if (reply == DragReply::Claim)
                return;
        }
    }
}

Object* Input::tap_handler_at(Scene const& scene, Vec2 position)
{
    // The topmost tap target under the pointer, then the nearest handler in its parent chain.
    Object* target = nullptr;
    for (Object* o : objects_at(scene, position)) {
        auto comps = o->components();
        if (std::any_of(comps.begin(), comps.end(), [](Component* c) { return c->is_tap_target(); })) {
            target = o;
            break;
        }
    }
    // If neither the target nor an ancestor below the root handles taps, the tap is lost: objects
    // beneath the target are not tried, so a panel shields what it covers.
    for (Object* o = target; o && o->parent(); o = o->parent()) {
        auto comps = o->components();
        if (std::any_of(comps.begin(), comps.end(), [](Component* c) { return c->handles_tap(); }))
            return o;
    }
    return nullptr;
}

void Input::tap(Scene& scene, Vec2 position)
{
    Object* handler = tap_handler_at(scene, position);
    // A tap anywhere but on the focused field ends its edit, unless what was tapped keeps it going.
    auto keeps_focus = [](Object* o) {
        for (; o; o = o->parent()) {
            for (Component* c : o->components()) {
                if (c->keeps_input_focus())
                    return true;
            }
        }
        return false;
    };
    // The old edit ends before the new tap is delivered, so a handler sees the field already
    // unfocused. A tap that finds no handler ends the edit as well.
    if (InputField* f = m_focus.get(); f && (!handler || &f->object() != handler) && !keeps_focus(handler))
        f->unfocus();
    if (!handler)
        return;
    // on_tap may destroy the object or some of its components, so both are checked before each
    // call; once one is gone, the rest get no tap.
    Handle<Object> alive(handler);
    for (Component* c : handler->components()) {
        Handle<Component> component(c);
        if (!alive || !component)
            return;
        if (c->handles_tap())
            c->on_tap(position);
    }
}

void Input::handle_key(Event const& e)
{
    if (e.kind == Event::KeyUp) {
        m_held.erase(e.key);
        return;
    }
    // Keys are recorded before the focus is looked at, so a key that edits a field also shows as
    // pressed and held.
    m_down_this_frame.insert(e.key);
    m_held.insert(e.key);
    InputField* f = m_focus.get();
    if (!f)
        return;
    // The keys that do nothing here are listed rather than left to a default, so a new key has to
    // be considered for fields too.
    switch (e.key) {
    case Key::Enter: f->enter(); break;
    case Key::Backspace: f->backspace(); break;
    case Key::Left: f->caret_left(); break;
    case Key::Right: f->caret_right(); break;
    case Key::Home: f->set_caret(0); break;
    case Key::End: f->move_caret_to_end(); break;
    case Key::SelectAll: f->select_all(); break;
    case Key::Back:
    case Key::Escape:
    case Key::Space:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Tab:
    case Key::BackTab:
    case Key::Find:
    case Key::Quit: break;
    }
}

}
