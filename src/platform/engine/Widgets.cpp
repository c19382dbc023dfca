#include "platform/engine/Button.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/PointerTrigger.h"

namespace lumora::engine {

bool taps_reach(Object const& object)
{
    for (Object const* o = &object; o; o = o->parent()) {
        for (Component* c : o->components()) {
            if (auto* g = dynamic_cast<OpacityGroup*>(c); g && !g->receives_taps)
                return false;
        }
    }
    return true;
}

bool interactable_here(Object const& object)
{
    for (Object const* o = &object; o; o = o->parent()) {
        for (Component* c : o->components()) {
            if (auto* g = dynamic_cast<OpacityGroup*>(c); g && !g->interactable)
                return false;
        }
    }
    return true;
}

float opacity_here(Object const& object)
{
    float opacity = 1;
    for (Object const* o = &object; o; o = o->parent()) {
        for (Component* c : o->components()) {
            if (auto* g = dynamic_cast<OpacityGroup*>(c))
                opacity *= g->opacity;
        }
    }
    return opacity;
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
