// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/CubukEfekt.h"

#include "platform/engine/Scene.h"

#include <algorithm>

namespace lumora {

using namespace engine;

namespace {

// Slides a bar between two markers by turning elapsed scene time into a fraction of the way and
// writing the point reached into the bar's layout. Each move needs its start time and distance
// recorded before the steps read them. A missing marker counts as the origin.
Vec2 centre_of(Handle<Object> const& marker) { return marker ? marker->rect().center() : Vec2 {}; }

}

void CubukEfekt::begin_move()
{
    startTime = static_cast<float>(scene().time());
    Uzaklik = (centre_of(StopKonum) - centre_of(StartKonum)).length();
    hedefeVarildi = false;
}

void CubukEfekt::on_start() { begin_move(); }

void CubukEfekt::on_fixed_step()
{
    if (hedefeVarildi)
        return;
    Vec2 start = centre_of(StartKonum);
    Vec2 target = centre_of(StopKonum);
    if (start == target) {
        place_at(target);
        hedefeVarildi = true;
        return;
    }
    // At speed 250 over a distance of 500, one second gives 250 / 500 = 0.5, halfway. Zero
    // distance gives 1, which avoids the division.
    float f = Uzaklik > 0 ? (static_cast<float>(scene().time()) - startTime) * speed / Uzaklik : 1;
    // Past arrival the clamp holds the bar on the target marker, whose centre is read again at
    // each step.
    f = std::clamp(f, 0.f, 1.f);
    place_at(start + (target - start) * f);
}

void CubukEfekt::HedefeGit(Object* Hedefim)
{
    if (Hedefim == StopKonum.get())
        return;
    hedefeVarildi = false;
    StartKonum = StopKonum;
    StopKonum = Hedefim;
    begin_move();
}

void CubukEfekt::place_on(Object const& marker) { place_at(marker.rect().center()); }

Vec2 CubukEfekt::position() const { return object().rect().center(); }

void CubukEfekt::place_at(Vec2 centre)
{
    // The bar keeps its size and is anchored at a fraction of its parent's rectangle, so that a
    // resized window keeps it under its title also while it rests.
    Object& bar = object();
    Vec2 size = own_size();
    Rect parent = bar.parent() ? bar.parent()->rect() : Rect {};
    if (parent.empty()) {
        bar.layout = RectSpec::box({ 0, 0 }, size.x, size.y, { centre.x - parent.x, centre.y - parent.y });
        return;
    }
    // With a parent at x 100 and 400 wide, a centre at x 300 anchors at 0.5.
    Vec2 anchor { (centre.x - parent.x) / parent.w, (centre.y - parent.y) / parent.h };
    bar.layout = RectSpec::box(anchor, size.x, size.y);
}

Vec2 CubukEfekt::own_size() const
{
    RectSpec const& spec = object().layout;
    // Equal anchors leave the size wholly in the offsets; stretched ones need the laid-out
    // rectangle.
    if (spec.anchor_min == spec.anchor_max)
        return spec.offset_max - spec.offset_min;
    Rect own = object().rect();
    return { own.w, own.h };
}

}
