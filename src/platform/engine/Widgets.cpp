// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Button.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/PointerTrigger.h"

namespace lumora::engine {

namespace {

// Calls `visit` for every opacity group on the object and its parents, nearest first.
template<typename Visit>
void for_each_group(Object const& object, Visit visit)
{
    for (Object const* o = &object; o; o = o->parent()) {
        for (Component* c : o->components()) {
            if (auto* group = dynamic_cast<OpacityGroup*>(c))
                visit(*group);
        }
    }
}

}

bool taps_reach(Object const& object)
{
    bool reach = true;
    for_each_group(object, [&](OpacityGroup const& g) { reach = reach && g.receives_taps; });
    return reach;
}

bool interactable_here(Object const& object)
{
    bool interactable = true;
    for_each_group(object, [&](OpacityGroup const& g) { interactable = interactable && g.interactable; });
    return interactable;
}

void Button::on_tap(Vec2)
{
    if (!usable || !interactable_here(object()))
        return;
    // Handlers may change the tree or this button; run a copy, and stop if the button goes.
    auto handlers = m_handlers;
    Handle<Component> alive(this);
    for (auto& handler : handlers) {
        if (!alive)
            return;
        handler();
    }
}

void PointerTrigger::on_tap(Vec2)
{
    if (!enabled)
        return;
    auto handlers = m_handlers;
    Handle<Component> alive(this);
    for (auto& handler : handlers) {
        if (!alive)
            return;
        handler();
    }
}

}
