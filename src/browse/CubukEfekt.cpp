#include "browse/CubukEfekt.h"

#include "platform/engine/Scene.h"

#include <algorithm>

namespace lumora {

using namespace engine;

namespace {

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
    float f = Uzaklik > 0 ? (static_cast<float>(scene().time()) - startTime) * speed / Uzaklik : 1;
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

Vec2 CubukEfekt::position() const { return object().rect().center(); }

void CubukEfekt::place_at(Vec2 centre)
{
    // The bar keeps its size; its box is re-anchored at its parent's bottom left corner.
    Object& bar = object();
    Rect own = bar.rect();
    Rect parent = bar.parent() ? bar.parent()->rect() : Rect {};
    bar.layout = RectSpec::box({ 0, 0 }, own.w, own.h, { centre.x - parent.x, centre.y - parent.y });
}

}
