// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "app/KeyCommands.h"

#include "app/GameManager.h"
#include "browse/ResimOlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollView.h"

namespace lumora {

using namespace engine;

namespace {

// Climbs the parent chain from o. An object counts as below itself, and a null o gives false.
bool below(Object const* o, Object const& ancestor)
{
    for (; o; o = o->parent()) {
        if (o == &ancestor)
            return true;
    }
    return false;
}

// Null unless the detail panel is active, so a closed viewer takes no keys.
ResimOlay* viewer_of(GameManager& m)
{
    Object* panel = m.ResimDetayMenu.get();
    if (!panel || !panel->active())
        return nullptr;
    // The viewer sits on the first child of the panel's first child.
    Object* animator_object = panel->first_child();
    Object* picture = animator_object ? animator_object->first_child() : nullptr;
    return picture ? picture->get<ResimOlay>() : nullptr;
}

}

void KeyCommands::on_frame()
{
    GameManager* m = manager.get();
    if (!m)
        return;
    Input& input = engine().input();
    if (input.went_down(Key::Quit)) {
        m->OyunuKapat();
        return;
    }
    // Tested before the focus check, so Ctrl+F also works while a text field has the focus.
    if (input.went_down(Key::Find))
        find();
    if (input.focused())
        return;
    if (!viewer_keys())
        scroll_keys();
}

void KeyCommands::find()
{
    GameManager& m = *manager;
    // The viewer closes only when its GeriButtonbool is set. Closing goes through GeriButtons,
    // which also empties the search text.
    if (ResimOlay* viewer = viewer_of(m); viewer && viewer->GeriButtonbool)
        m.GeriButtons();
    if (InputField* field = m.GirilenVeri.get(); field && field->object().active())
        field->focus();
}

// True whenever a viewer is open, even with no arrow pressed, so that the grid behind it does not
// scroll.
bool KeyCommands::viewer_keys()
{
    ResimOlay* viewer = viewer_of(*manager);
    if (!viewer)
        return false;
    Input& input = engine().input();
    if (input.went_down(Key::Left))
        viewer->turn_page(false);
    if (input.went_down(Key::Right))
        viewer->turn_page(true);
    return true;
}

void KeyCommands::scroll_keys()
{
    if (ring && ring->in_grid())
        return;
    Input& input = engine().input();
    bool any = false;
    for (Key k : { Key::Up, Key::Down, Key::PageUp, Key::PageDown, Key::Home, Key::End })
        any = any || input.went_down(k);
    if (!any)
        return;
    ScrollView* view = shown_grid();
    if (!view)
        return;
    // A page is nine tenths of the view's height, so a tenth stays in sight: a view 600 high moves
    // by 540.
    float page = view->object().rect().h * 0.9f;
    // The offset grows downwards (0 is the top).
    float by = view->wheel_step * static_cast<float>(input.presses(Key::Down) - input.presses(Key::Up))
        + page * static_cast<float>(input.presses(Key::PageDown) - input.presses(Key::PageUp));
    // Home and End are applied after the relative move and override it; pressed together, End
    // wins.
    view->set_offset(view->offset() + by);
    if (input.went_down(Key::Home))
        view->set_offset(0);
    if (input.went_down(Key::End))
        view->set_offset(view->max_offset());
}

// Picks the active vertical scroll view with the largest visible area that a click at its centre
// could reach. Null when none qualifies; of equal areas the first found stays.
ScrollView* KeyCommands::shown_grid() const
{
    ScrollView* best = nullptr;
    float best_area = 0;
    for (Object* o : scene().objects()) {
        auto* view = o->active() ? o->get<ScrollView>() : nullptr;
        if (!view || !view->vertical)
            continue;
        Rect r = o->visible_rect();
        if (r.empty())
            continue;
        // Not under a panel: what a click in its middle reaches is inside it, or nothing.
        auto under = Input::objects_at(scene(), r.center());
        // The first object in the hit list with a tap target decides; objects without one are
        // looked through.
        Object* top = nullptr;
        for (Object* candidate : under) {
            for (Component* c : candidate->components()) {
                if (c->is_tap_target()) {
                    top = candidate;
                    break;
                }
            }
            if (top)
                break;
        }
        if (top && !below(top, *o))
            continue;
        if (r.w * r.h > best_area) {
            best = view;
            best_area = r.w * r.h;
        }
    }
    return best;
}

}
