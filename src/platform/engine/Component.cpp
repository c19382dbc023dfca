// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Component.h"

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

#include <cstdio>

namespace lumora::engine {

// Passes a component's routines and delayed calls to its scene's scheduler, with the component as
// owner. Everything that goes through scene() needs the component to be on an object already;
// active() alone checks for that.
Scene& Component::scene() const { return m_object->scene(); }
Engine& Component::engine() const { return scene().engine(); }
bool Component::active() const { return !m_removed && m_object && m_object->active(); }

void Component::start_routine(std::string_view kind, Routine routine)
{
    if (!active()) {
        // A hidden object runs no routines; the caller shows it first.
        std::fprintf(stderr, "engine: routine %.*s not started: object '%s' is not active\n",
                     static_cast<int>(kind.size()), kind.data(), m_object ? m_object->name.c_str() : "");
        // The routine is dropped here, not kept for when the object is shown again.
        return;
    }
    scene().scheduler().start(*this, kind, std::move(routine));
}

void Component::restart_routine(std::string_view kind, Routine routine)
{
    // Stopping comes before the active check in start_routine, so on an inactive object the old
    // routines end and no new one starts.
    scene().scheduler().stop(*this, kind);
    start_routine(kind, std::move(routine));
}

void Component::stop_routines(std::string_view kind) { scene().scheduler().stop(*this, kind); }
void Component::stop_all_routines() { scene().scheduler().stop_all(*this); }
bool Component::routine_running(std::string_view kind) const { return scene().scheduler().running(*this, kind); }

// Unlike start_routine, this does not ask whether the component is active, so a call can be booked
// while its object is hidden.
void Component::call_later(std::string_view name, double seconds, std::function<void()> operation)
{
    scene().scheduler().call_later(*this, name, seconds, std::move(operation));
}

void Component::cancel_call(std::string_view name) { scene().scheduler().cancel_call(*this, name); }
bool Component::call_pending(std::string_view name) const { return scene().scheduler().call_pending(*this, name); }

}
