// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"

#include <functional>
#include <vector>

namespace lumora::engine {

class Component;

// Linear interpolation of a float over scene time. Each tween belongs to a component and is
// dropped with it; it is advanced once a frame, after the routines, and its last update gives the
// end value exactly.
class Tweens {
public:
    void start(Component& owner, float from, float to, double seconds, std::function<void(float)> on_update,
               std::function<void()> on_done = {});
    void cancel(Component const& owner);
    void advance(double now);
    std::size_t count() const { return m_tweens.size(); }

    void set_now(double now) { m_now = now; }

private:
    struct Tween {
        Handle<Component> owner;
        Component const* owner_key = nullptr;
        float from = 0;
        float to = 0;
        double start = 0;
        double seconds = 0;
        std::function<void(float)> on_update;
        std::function<void()> on_done;
        bool finished = false;
    };
    std::vector<Tween> m_tweens;
    double m_now = 0;
};

}
