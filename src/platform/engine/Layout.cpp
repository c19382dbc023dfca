#include "platform/engine/Layout.h"

#include "platform/engine/GridContainer.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScrollView.h"

#include <algorithm>

namespace lumora::engine {

namespace {

struct Transform {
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
    Transform scaled_about(Vec2 c, float kx, float ky) const
    {
        return { sx * kx, sy * ky, sx * c.x * (1 - kx) + ox, sy * c.y * (1 - ky) + oy };
    }
};

struct Clip {
    Rect rect;
    bool on = false;

    Clip narrowed(Rect r) const { return { on ? rect.intersect(r) : r, true }; }
};

void place(Object& object, Rect layout_rect, Transform const& parent, Clip const& clip);

void place_children(Object& object, Rect const& area, Transform const& transform, Clip const& clip)
{
    auto* grid = object.get<GridContainer>();
    auto* scroll = object.get<ScrollView>();
    Clip inner = clip;
    if (scroll)
        inner = clip.narrowed(transform.apply(area));

    std::vector<Object*> gridded;
    if (grid) {
        for (Object* child : object.children()) {
            if (child->shown())
                gridded.push_back(child);
        }
    }
    int count = static_cast<int>(gridded.size());
    int index = 0;
    for (Object* child : object.children()) {
        Rect r;
        if (grid && child->shown())
            r = grid->cell(area, index++, count);
        else
            r = child->layout.resolve(area);
        if (scroll && scroll->content == child) {
            if (auto* child_grid = child->get<GridContainer>(); child_grid && child_grid->fit_height) {
                auto items = child->children();
                int shown = static_cast<int>(std::count_if(items.begin(), items.end(), [](Object* o) { return o->shown(); }));
                float h = child_grid->content_height(r.w, shown);
                r = { r.x, r.top() - h, r.w, h };
            }
            scroll->set_max_offset(r.h - area.h);
            r.y += scroll->offset();
        }
        place(*child, r, transform, inner);
    }
}

void place(Object& object, Rect layout_rect, Transform const& parent, Clip const& clip)
{
    if (auto* grid = object.get<GridContainer>(); grid && grid->fit_height && !(object.parent() && object.parent()->get<ScrollView>())) {
        int shown = 0;
        for (Object* child : object.children())
            shown += child->shown() ? 1 : 0;
        float h = grid->content_height(layout_rect.w, shown);
        layout_rect = { layout_rect.x, layout_rect.top() - h, layout_rect.w, h };
    }
    Vec3 s = object.scale();
    Transform transform = parent.scaled_about(layout_rect.center(), s.x, s.y);
    Rect screen = transform.apply(layout_rect);
    object.set_screen_rect(screen, clip.rect, clip.on);
    auto& p = object.placement();
    p.layout_rect = layout_rect;
    place_children(object, layout_rect, transform, clip);
}

}

void lay_out(Object& root, Rect screen)
{
    root.set_screen_rect(screen, {}, false);
    root.placement().layout_rect = screen;
    place_children(root, screen, Transform {}, Clip {});
}

}
