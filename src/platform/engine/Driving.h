// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/engine/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora::engine {

class Engine;
class Object;
class Scene;

// What the script driver and the test host share: finding objects by name and acting on them
// through the normal input path, as a person with a mouse would.

// Exactly one active object for a NAME ("B", "A/B", "B[k]"), or why not (with the matches found).
// Why a path names no one object: none that is active matches it, or several do (their paths, the
// first twelve, and how many). Worded by describe() for the script's failure and the tests.
struct ResolveError {
    std::string path;
    std::size_t matches = 0;        // 0: none matches
    std::vector<std::string> shown; // the paths of the first matches
};
std::string describe(ResolveError const& error);

Result<Object*, ResolveError> resolve_object(Scene const&, std::string_view path);

// Window pixels (origin top left, y down) to the engine's screen space (origin bottom left, y up).
Vec2 window_to_screen(Engine const&, Vec2 window);

// A press and release at the centre of the object on screen: whatever is on top there gets it.
void post_tap(Engine&, Object const&);

// A drag from the centre of an object by a distance in window pixels (x right, y down), spread
// over `seconds` of scene time: call update() once a frame until it reports done.
class DragMotion {
public:
    DragMotion(Engine&, Vec2 start_screen, Vec2 window_delta, double seconds);
    // Posts this frame's pointer events; true once the release has been posted.
    bool update();

private:
    Engine* m_engine;
    Vec2 m_start;
    Vec2 m_delta;
    double m_seconds;
    double m_begin_time;
    bool m_pressed = false;
};

}
