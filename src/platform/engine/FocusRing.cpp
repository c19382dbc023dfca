// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/FocusRing.h"

#include "platform/core/Log.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/Object.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/ReadableName.h"
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace lumora::engine {

namespace {

// An unusable Button is passed over rather than ending the search, so another tap-handling
// component on the same object can still qualify it.
bool takes_clicks(Object const& o)
{
    for (Component* c : o.components()) {
        if (!c->handles_tap())
            continue;
        if (auto* button = dynamic_cast<Button*>(c); button && !button->usable)
            continue;
        return interactable_here(o);
    }
    return false;
}

GridContainer* grid_of(Object const& o)
{
    Object* parent = o.parent();
    return parent ? parent->get<GridContainer>() : nullptr;
}

ScrollView* scroll_view_above(Object const& o)
{
    for (Object* p = o.parent(); p; p = p->parent()) {
        if (auto* view = p->get<ScrollView>())
            return view;
    }
    return nullptr;
}

bool has_letters(std::string const& text)
{
    // The cast matters: std::isalnum is undefined for a negative char. Digits count too, so "7"
    // passes and "+" does not.
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}

std::vector<Object*> FocusRing::reachable(Scene const& scene)
{
    std::vector<Object*> out;
    for (Object* o : scene.objects()) {
        if (!o->active() || !takes_clicks(*o))
            continue;
        Rect r = o->visible_rect();
        if (r.empty())
            continue;
        // The hit test is made at the centre of the visible part, so a control whose centre
        // something else takes the tap for is left out.
        if (Input::tap_handler_at(scene, r.center()) == o)
            out.push_back(o);
    }
    // Reading order: rows from the top, each from the left.
    std::stable_sort(out.begin(), out.end(), [](Object const* a, Object const* b) {
        // Rounding puts tops such as 100.2 and 99.8 in one row, to be ordered by x. The higher top
        // comes first because y grows upwards.
        float ta = std::round(a->visible_rect().top()), tb = std::round(b->visible_rect().top());
        if (ta != tb)
            return ta > tb;
        return a->visible_rect().x < b->visible_rect().x;
    });
    return out;
}

std::string FocusRing::readable_name(Object const& o)
{
    // A name the scene gave it, a field's hint, the caption (a child named "Label"), any text of
    // its own that has letters, in that order; else its object name.
    if (auto* given = o.get<ReadableName>(); given && !given->text.empty())
        return given->text;
    if (auto* field = o.get<InputField>(); field && has_letters(field->placeholder))
        return field->placeholder;
    TextLabel const* text = nullptr;
    for (Object* child : o.children()) {
        auto* caption = child->get<TextLabel>();
        if (!caption || !has_letters(caption->text))
            continue;
        if (child->name == "Label")
            return caption->text;
        if (!text)
            text = caption;
    }
    return text ? text->text : o.name;
}

void FocusRing::on_start()
{
    // Remembered here so that the first on_frame() does not take the pointer's existing position
    // for a new press.
    m_pointer = engine().input().pointer_position();
    follow();
}

void FocusRing::on_frame()
{
    Input& input = engine().input();
    // A press of the pointer (not one the ring made) means the mouse is in use: the ring goes.
    if (input.pointer_position() != m_pointer) {
        m_pointer = input.pointer_position();
        clear();
    }
    if (!input.focused()) {
        // One step for each press, so two Tabs within a frame move two controls on. Enter is
        // looked at afterwards and clicks where the ring ended up.
        for (int i = input.presses(Key::Tab); i > 0; --i)
            step(+1);
        for (int i = input.presses(Key::BackTab); i > 0; --i)
            step(-1);
        if (m_focused && (input.went_down(Key::Enter) || input.went_down(Key::Space)))
            activate();
        struct Move {
            Key key;
            int dx, dy;
        };
        for (Move m : { Move { Key::Left, -1, 0 }, Move { Key::Right, 1, 0 }, Move { Key::Up, 0, -1 },
                        Move { Key::Down, 0, 1 } }) {
            // in_grid() is asked again on each pass because a move can end with follow() dropping
            // the focus.
            for (int i = input.presses(m.key); i > 0 && in_grid(); --i)
                move_in_grid(m.dx, m.dy);
        }
    }
    follow();
}

bool FocusRing::in_grid() const
{
    Object* o = m_focused.get();
    return o && o->active() && grid_of(*o);
}

void FocusRing::step(int direction)
{
    auto candidates = reachable(scene());
    if (candidates.empty()) {
        clear();
        return;
    }
    auto at = std::find(candidates.begin(), candidates.end(), m_focused.get());
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(candidates.size());
    // With nothing focused, or a control no longer in the list, Tab starts at the first and
    // Shift+Tab at the last. Otherwise adding n before the modulo keeps the index from going
    // negative: from 0 of 5, going back gives (0 - 1 + 5) % 5 = 4.
    std::ptrdiff_t index = 0;
    if (at == candidates.end())
        index = direction > 0 ? 0 : n - 1;
    else
        index = ((at - candidates.begin()) + direction + n) % n;
    focus(candidates[static_cast<std::size_t>(index)]);
}

bool FocusRing::move_in_grid(int dx, int dy)
{
    Object* o = m_focused.get();
    GridContainer* grid = o ? grid_of(*o) : nullptr;
    if (!grid)
        return false;
    std::vector<Object*> cells;
    for (Object* c : o->parent()->children()) {
        if (c->active())
            cells.push_back(c);
    }
    auto at = std::find(cells.begin(), cells.end(), o);
    if (at == cells.end())
        return false;
    // A grid of slots holds the cells near the view, each at its slot; the one beside or below the
    // focused cell is among them.
    bool const by_slot = grid->slots >= 0 && o->grid_slot >= 0;
    int columns = std::max(1, grid->columns);
    int index = by_slot ? o->grid_slot : static_cast<int>(at - cells.begin());
    int column = index % columns;
    if (column + dx < 0 || column + dx >= columns)
        return false;
    int next = index + dx + dy * columns;
    if (next < 0 || next >= (by_slot ? grid->slots : static_cast<int>(cells.size())))
        return false;
    // Scrolled into view, so the next frame's layout shows it.
    auto scroll_to = [](Object& cell_object) {
        if (ScrollView* view = scroll_view_above(cell_object)) {
            Rect port = view->object().rect();
            Rect cell = cell_object.rect();
            if (cell.top() > port.top())
                view->set_offset(view->offset() - (cell.top() - port.top()));
            else if (cell.bottom() < port.bottom())
                view->set_offset(view->offset() + (port.bottom() - cell.bottom()));
        }
    };
    Object* target = nullptr;
    if (by_slot) {
        auto found = std::find_if(cells.begin(), cells.end(), [next](Object* c) { return c->grid_slot == next; });
        if (found == cells.end()) {
            // The grid holds no cell there (the ring's tile was scrolled far out of view): the
            // grid comes back to the tile with the ring first, and its neighbours with it.
            scroll_to(*o);
            return false;
        }
        target = *found;
    } else {
        target = cells[static_cast<std::size_t>(next)];
    }
    scroll_to(*target);
    focus(target);
    return true;
}

void FocusRing::activate()
{
    Object* o = m_focused.get();
    if (!o || !reachable_now(*o))
        return;
    Vec2 at = o->visible_rect().center();
    Input& input = engine().input();
    input.pointer_down(at);
    input.pointer_up(at);
    // The ring's own click is not the mouse taking over.
    m_pointer = at;
}

void FocusRing::clear()
{
    m_focused.reset();
    follow();
}

void FocusRing::focus(Object* o)
{
    m_focused = Handle<Object>(o);
    if (o)
        log_line("focus: " + readable_name(*o));
    follow();
}

bool FocusRing::reachable_now(Object const& o) const
{
    Rect r = o.visible_rect();
    return o.active() && !r.empty() && Input::tap_handler_at(scene(), r.center()) == &o;
}

void FocusRing::follow()
{
    Object* target = m_focused.get();
    // A control that went away, or that something now covers, loses the ring; a grid tile that
    // is (partly) scrolled out of its view keeps it.
    if (target && !target->active())
        target = nullptr;
    // The exception needs both a grid parent and a clipped rectangle. It also holds the focus
    // right after move_in_grid() scrolls, when the tile's rectangle may still be the one from
    // before the layout pass. A tile wholly in view but covered loses the ring.
    if (target && !reachable_now(*target) && !(in_grid() && !(target->visible_rect() == target->rect())))
        target = nullptr;
    if (!target)
        m_focused.reset();
    Object* shape = frame.get();
    if (!shape)
        return;
    // A tile wholly scrolled out of view keeps the ring, unseen until it is back.
    if (!target || target->visible_rect().empty()) {
        shape->hide();
        return;
    }
    Object* parent = shape->parent();
    Rect origin = parent ? parent->rect() : Rect {};
    Rect r = target->visible_rect();
    // Both anchors sit at the parent's bottom left, so the offsets are plain coordinates from
    // there. A target at (100, 200) sized 50 by 20, with margin 3 and the parent at the origin,
    // gives (97, 197) to (153, 223).
    shape->layout = RectSpec { { 0, 0 },
                               { 0, 0 },
                               { r.x - origin.x - margin, r.y - origin.y - margin },
                               { r.right() - origin.x + margin, r.top() - origin.y + margin } };
    if (auto* label = name_label.get()) {
        label->text = readable_name(*target);
        // The name's tag goes above the ring, or below it where the screen ends above.
        if (Object* tag = label->object().parent(); tag && tag != shape) {
            RectSpec& at = tag->layout;
            // The offsets' difference is the tag's height only while its two y anchors are equal,
            // which the lines below maintain; the width works the same way in x.
            float height = at.offset_max.y - at.offset_min.y;
            // With a ring top at 940, a height of 24 and a parent top at 960, 966 does not fit, so
            // the offsets become -26 to -2 from the ring's bottom edge.
            bool room_above = r.top() + margin + height + 2 <= origin.top();
            at.anchor_min.y = at.anchor_max.y = room_above ? 1.f : 0.f;
            at.offset_min.y = room_above ? 2 : -2 - height;
            at.offset_max.y = at.offset_min.y + height;
            // And from the ring's left edge, or its right one where the screen ends on the right.
            float width = at.offset_max.x - at.offset_min.x;
            // A ring starting at 500 with a tag 120 wide would reach 620; past a right edge of 540
            // the tag gets offsets -120 to 0 from the ring's right edge.
            bool room_right = r.x - margin + width <= origin.right();
            at.anchor_min.x = at.anchor_max.x = room_right ? 0.f : 1.f;
            at.offset_min.x = room_right ? 0 : -width;
            at.offset_max.x = at.offset_min.x + width;
        }
    }
    shape->show();
}

}
