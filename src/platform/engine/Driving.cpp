// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Driving.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace lumora::engine {

namespace {

// Builds the path from the object upwards, putting each ancestor's name in front. An empty name is
// written as "" so its level still shows.
std::string path_of(Object const& o)
{
    std::string path = o.name.empty() ? "\"\"" : o.name;
    // Stops before the ancestor that has no parent, so for B under A under a root the path is
    // "A/B".
    for (Object const* p = o.parent(); p && p->parent(); p = p->parent())
        path = (p->name.empty() ? std::string("\"\"") : p->name) + "/" + path;
    return path;
}

}

std::string describe(ResolveError const& error)
{
    if (error.matches == 0)
        return "no active object matches '" + error.path + "'";
    std::string message = std::to_string(error.matches) + " active objects match '" + error.path + "' (add [k]):";
    for (std::string const& shown : error.shown)
        message += " " + shown;
    return message;
}

Result<Object*, ResolveError> resolve_object(Scene const& scene, std::string_view path)
{
    auto matches = scene.find_active(path);
    if (matches.size() == 1)
        return matches.front();
    ResolveError error { std::string(path), matches.size(), {} };
    // The list stops at twelve, while `matches` keeps the full count.
    for (std::size_t i = 0; i < matches.size() && i < 12; ++i)
        error.shown.push_back(path_of(*matches[i]));
    return error;
}

// On a screen 960 high, window y 100 becomes 860.
Vec2 window_to_screen(Engine const& engine, Vec2 window) { return { window.x, engine.screen_size().y - window.y }; }

void post_tap(Engine& engine, Object const& object)
{
    Vec2 centre = object.visible_rect().center();
    engine.input().pointer_down(centre);
    engine.input().pointer_up(centre);
}

// A distance has no origin, so y only changes sign and the screen height is not needed.
DragMotion::DragMotion(Engine& engine, Vec2 start_screen, Vec2 window_delta, double seconds)
    : m_engine(&engine)
    , m_start(start_screen)
    , m_delta { window_delta.x, -window_delta.y }
    , m_seconds(seconds)
    , m_begin_time(engine.time())
{
}

bool DragMotion::update()
{
    Input& input = m_engine->input();
    if (!m_pressed) {
        input.pointer_down(m_start);
        m_pressed = true;
        // Timing restarts at the press, so a wait before the first update() does not shorten the
        // drag.
        m_begin_time = m_engine->time();
        return false;
    }
    // Halfway through `seconds` t is 0.5; a late frame is capped at 1, and a zero duration ends on
    // the second call.
    double t = m_seconds > 0 ? std::min(1.0, (m_engine->time() - m_begin_time) / m_seconds) : 1.0;
    Vec2 at = m_start + m_delta * static_cast<float>(t);
    if (t < 1.0) {
        input.pointer_move(at);
        return false;
    }
    input.pointer_move(at);
    input.pointer_up(at);
    // `m_pressed` stays set, so a further call would post the release again.
    return true;
}

}
