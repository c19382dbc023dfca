// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>

namespace lumora::engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    Vec2 operator*(float k) const { return { x * k, y * k }; }
    bool operator==(Vec2 const&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    Vec2 normalized() const
    {
        float l = length();
        return l > 0 ? Vec2 { x / l, y / l } : Vec2 {};
    }
};

struct Vec3 {
    float x = 1;
    float y = 1;
    float z = 1;
    bool operator==(Vec3 const&) const = default;
};

// A rectangle in screen space: origin bottom left, y up, in layout units (window pixels).
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    float left() const { return x; }
    float right() const { return x + w; }
    float bottom() const { return y; }
    float top() const { return y + h; }
    Vec2 center() const { return { x + w / 2, y + h / 2 }; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(Vec2 p) const { return !empty() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool overlaps(Rect const& o) const
    {
        return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.top() && o.y < top();
    }
    Rect intersect(Rect const& o) const
    {
        float l = std::max(x, o.x), r = std::min(right(), o.right());
        float b = std::max(y, o.y), t = std::min(top(), o.top());
        return { l, b, std::max(0.f, r - l), std::max(0.f, t - b) };
    }
    bool operator==(Rect const&) const = default;
};

struct Color {
    unsigned char r = 255;
    unsigned char g = 255;
    unsigned char b = 255;
    unsigned char a = 255;
    bool operator==(Color const&) const = default;
};

// Where an object sits in its parent: anchors are fractions of the parent's rectangle, offsets are
// layout units added to the anchored edges (left/bottom to the minimum anchor, right/top to the
// maximum one). The default fills the parent.
struct RectSpec {
    Vec2 anchor_min { 0, 0 };
    Vec2 anchor_max { 1, 1 };
    Vec2 offset_min { 0, 0 };
    Vec2 offset_max { 0, 0 };

    static RectSpec fill(float margin = 0) { return { { 0, 0 }, { 1, 1 }, { margin, margin }, { -margin, -margin } }; }
    static RectSpec fill(float left, float bottom, float right, float top)
    {
        return { { 0, 0 }, { 1, 1 }, { left, bottom }, { -right, -top } };
    }
    // A band along the top edge of the parent, `height` tall, `from_top` below the edge.
    static RectSpec top_band(float height, float from_top = 0, float left = 0, float right = 0)
    {
        return { { 0, 1 }, { 1, 1 }, { left, -from_top - height }, { -right, -from_top } };
    }
    static RectSpec bottom_band(float height, float from_bottom = 0, float left = 0, float right = 0)
    {
        return { { 0, 0 }, { 1, 0 }, { left, from_bottom }, { -right, from_bottom + height } };
    }
    // A box of a fixed size whose centre sits at the anchor point plus an offset.
    static RectSpec box(Vec2 anchor, float width, float height, Vec2 offset = {})
    {
        return { anchor,
                 anchor,
                 { offset.x - width / 2, offset.y - height / 2 },
                 { offset.x + width / 2, offset.y + height / 2 } };
    }

    Rect resolve(Rect const& parent) const
    {
        float l = parent.x + anchor_min.x * parent.w + offset_min.x;
        float b = parent.y + anchor_min.y * parent.h + offset_min.y;
        float r = parent.x + anchor_max.x * parent.w + offset_max.x;
        float t = parent.y + anchor_max.y * parent.h + offset_max.y;
        return { l, b, r - l, t - b };
    }
};

}
