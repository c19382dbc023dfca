// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"

#include <vector>

namespace lumora::engine {

class HitArea;
class Object;

// A scale and an offset from layout space to screen space.
struct LayoutTransform {
    float sx = 1, sy = 1, ox = 0, oy = 0;

    // A negative scale mirrors the object about its centre: it covers the same area, so the
    // rectangle is kept with a positive size (drawn and hit like any other).
    Rect apply(Rect r) const
    {
        Rect out { sx * r.x + ox, sy * r.y + oy, sx * r.w, sy * r.h };
        if (out.w < 0) {
            out.x += out.w;
            out.w = -out.w;
        }
        if (out.h < 0) {
            out.y += out.h;
            out.h = -out.h;
        }
        return out;
    }
    // This transform followed by scaling about a point (in the untransformed space).
    LayoutTransform scaled_about(Vec2 c, float kx, float ky) const
    {
        return { sx * kx, sy * ky, sx * c.x * (1 - kx) + ox, sy * c.y * (1 - ky) + oy };
    }
};

// The screen area an object is seen in: the viewports of the scroll views above it.
struct LayoutClip {
    Rect rect;
    bool on = false;

    LayoutClip narrowed(Rect r) const { return { on ? rect.intersect(r) : r, true }; }
};

// Computes every object's rectangle below `root`, which covers `screen`: anchored rectangles in
// their parents, grid cells, scroll views' content moved by their position and clipped to their
// viewport, and each object's scale applied about its centre (to it and everything below it).
//
// A large grid of cells that are all shown, inside a scroll view, has only the rows that reach its
// viewport placed (and a row either side); the others are placed when their rectangle is asked
// for (Object::rect()), so a frame costs what is on screen. The hit areas of the placed objects
// are appended to `placed_hits` when it is given: the others lie outside every viewport.
void lay_out(Object& root, Rect screen, std::vector<Handle<HitArea>>* placed_hits = nullptr);

// Places one object from its parent's last placement (not its children): the lazy part above.
void place_alone(Object& object);

}
