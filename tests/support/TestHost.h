// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/ScriptDriver.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::engine {

// Drives an engine for tests: frames on a virtual clock, taps, drags and keys through the normal
// input path, the captured log, and scripts played with the same driver as the real program.
// Real I/O (a server on 127.0.0.1) still takes real time: run_until() steps virtual frames and
// lets the pollers wait a little between them, so nothing spins.
class TestHost {
public:
    explicit TestHost(Engine& engine, double frame_seconds = 1.0 / 60);

    Engine& engine() { return *m_engine; }
    Scene& scene();
    double frame_seconds() const { return m_frame_seconds; }

    void start(std::string const& scene_name) { m_engine->start(scene_name); }
    void frame();
    void frames(int count);
    // Frames until the scene clock has moved on by `seconds` (the last frame lands on it exactly).
    void advance(double seconds);
    // Frames (and I/O waits) until `done` holds; false when it did not within `real_seconds`.
    bool run_until(std::function<bool()> const& done, double real_seconds = 10);

    // Exactly one active object for NAME; anything else throws with the matches found.
    Object& object(std::string_view path);
    bool exists(std::string_view path) { return scene().find_active(path).size() == 1; }

    void tap(std::string_view path);
    void tap(Object const&);
    void tap_at_window(Vec2 window);
    void drag(std::string_view path, float window_dx, float window_dy, double seconds = 0.2);
    void drag_at_window(Vec2 window, float window_dx, float window_dy, double seconds = 0.2);
    void key(Key);
    void type(std::string const& text);

    std::vector<std::string> const& log() const;
    bool logged(std::string_view fragment) const;
    // The log lines since the last clear_log(), for comparing with a literal list.
    void clear_log();

    // Plays a script to its end: empty on success, else the reason (as the real program says it).
    std::string run_script(std::string_view script, double real_seconds = 60);

private:
    Engine* m_engine;
    double m_frame_seconds;
};

}
