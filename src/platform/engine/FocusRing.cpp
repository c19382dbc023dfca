#include "platform/engine/FocusRing.h"

#include "platform/core/Log.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cctype>

namespace lumora::engine {

namespace {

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
        if (Input::tap_handler_at(scene, r.center()) == o)
            out.push_back(o);
    }
    return out;
}

std::string FocusRing::readable_name(Object const& o)
{
    for (Object* child : o.children()) {
        if (child->name != "Label")
            continue;
        if (auto* caption = child->get<TextLabel>(); caption && has_letters(caption->text))
            return caption->text;
    }
    return o.name;
}

void FocusRing::on_start()
{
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
        if (input.went_down(Key::Tab))
            step(+1);
        if (input.went_down(Key::BackTab))
            step(-1);
        if (m_focused && (input.went_down(Key::Enter) || input.went_down(Key::Space)))
            activate();
        if (in_grid()) {
            if (input.went_down(Key::Left))
                move_in_grid(-1, 0);
            if (input.went_down(Key::Right))
                move_in_grid(+1, 0);
            if (input.went_down(Key::Up))
                move_in_grid(0, -1);
            if (input.went_down(Key::Down))
                move_in_grid(0, +1);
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
    int columns = std::max(1, grid->columns);
    int index = static_cast<int>(at - cells.begin());
    int column = index % columns;
    if (column + dx < 0 || column + dx >= columns)
        return false;
    int next = index + dx + dy * columns;
    if (next < 0 || next >= static_cast<int>(cells.size()))
        return false;
    Object* target = cells[static_cast<std::size_t>(next)];
    // Scrolled into view, so the next frame's layout shows it.
    if (ScrollView* view = scroll_view_above(*target)) {
        Rect port = view->object().rect();
        Rect cell = target->rect();
        if (cell.top() > port.top())
            view->set_offset(view->offset() - (cell.top() - port.top()));
        else if (cell.bottom() < port.bottom())
            view->set_offset(view->offset() + (port.bottom() - cell.bottom()));
    }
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
    if (target && !reachable_now(*target) && !(in_grid() && !(target->visible_rect() == target->rect())))
        target = nullptr;
    if (!target)
        m_focused.reset();
    Object* shape = frame.get();
    if (!shape)
        return;
    if (!target) {
        shape->hide();
        return;
    }
    Object* parent = shape->parent();
    Rect origin = parent ? parent->rect() : Rect {};
    Rect r = target->visible_rect().empty() ? target->rect() : target->visible_rect();
    shape->layout = RectSpec { { 0, 0 }, { 0, 0 }, { r.x - origin.x - margin, r.y - origin.y - margin },
                                 { r.right() - origin.x + margin, r.top() - origin.y + margin } };
    if (auto* label = name_label.get())
        label->text = readable_name(*target);
    shape->show();
}

}
