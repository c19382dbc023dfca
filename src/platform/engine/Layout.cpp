// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Layout.h"

#include "platform/engine/GridContainer.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TriggerArea.h"

#include <algorithm>
#include <cmath>

namespace lumora::engine {

namespace {

// Below this many cells a grid is placed whole: the range arithmetic would not pay for itself.
constexpr std::size_t fewest_cells_placed_by_range = 48;

struct Pass {
    std::uint64_t stamp = 0;
    std::vector<Handle<HitArea>>* hits = nullptr;
};

void place(Object& object, Rect layout_rect, LayoutTransform const& parent, LayoutClip const& clip, Pass const& pass,
           bool recurse);

// A grid's content shrinks or grows to the height of its rows.
// The number of cells a grid stands for: its slots, or its shown children.
int cell_count(Object const& object, GridContainer const& grid)
{
    return grid.slots >= 0 ? grid.slots : static_cast<int>(object.shown_child_count());
}

Rect fitted_to_rows(Object& object, GridContainer const& grid, Rect r)
{
    float h = grid.content_height(r.w, cell_count(object, grid));
    return { r.x, r.top() - h, r.w, h };
}

// The rectangle of `child` in its parent's layout space: its grid cell (at `index` of `count` shown
// cells) or its anchored rectangle, then moved by the parent's scroll view when it is the content.
Rect child_rect(Object& parent, GridContainer const* grid, ScrollView* scroll, Rect const& area, Object& child,
                int index, int count)
{
    if (grid && grid->slots >= 0 && child.grid_slot >= 0)
        index = child.grid_slot;
    Rect r = grid && child.shown() ? grid->cell(area, index, count) : child.layout.resolve(area);
    if (scroll && scroll->content == &child) {
        if (auto* child_grid = child.get<GridContainer>(); child_grid && child_grid->fit_height)
            r = fitted_to_rows(child, *child_grid, r);
        scroll->set_max_offset(r.h - area.h);
        r.y += scroll->offset();
    }
    (void)parent;
    return r;
}

// The children [begin, end) of a grid whose cells may reach the clip, a row either side. Only for
// a grid whose children are all shown and none scaled beyond its cell; otherwise all of them.
std::pair<std::size_t, std::size_t> placed_range(Object& object, GridContainer const& grid, Rect const& area,
                                                 LayoutTransform const& transform, LayoutClip const& clip)
{
    std::size_t const n = object.child_count();
    // A grid of slots holds only the cells in view: all of them are placed.
    if (!clip.on || grid.slots >= 0 || n < fewest_cells_placed_by_range || object.shown_child_count() != n
        || object.oversized_child_count() != 0 || transform.sy <= 0)
        return { 0, n };
    int const count = static_cast<int>(n);
    int const cols = std::max(1, grid.columns);
    int const rows = (count + cols - 1) / cols;
    // Rows go down the screen as their number grows: the first row whose bottom is below the
    // clip's top, and the last whose top is above its bottom.
    auto row_rect = [&](int row) { return transform.apply(grid.cell(area, row * cols, count)); };
    int lo = 0, hi = rows;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (row_rect(mid).y < clip.rect.top())
            hi = mid;
        else
            lo = mid + 1;
    }
    int first = lo;
    lo = first;
    hi = rows;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (row_rect(mid).top() > clip.rect.y)
            lo = mid + 1;
        else
            hi = mid;
    }
    int last = lo; // one past the last row that reaches the clip
    first = std::max(0, first - 1);
    last = std::min(rows, last + 1);
    std::size_t begin = static_cast<std::size_t>(first) * static_cast<std::size_t>(cols);
    std::size_t end = std::min(n, static_cast<std::size_t>(last) * static_cast<std::size_t>(cols));
    return { std::min(begin, end), end };
}

void place_children(Object& object, Rect const& area, LayoutTransform const& transform, LayoutClip const& clip,
                    Pass const& pass)
{
    auto* grid = object.get<GridContainer>();
    auto* scroll = object.get<ScrollView>();
    LayoutClip inner = clip;
    if (scroll)
        inner = clip.narrowed(transform.apply(area));

    std::size_t const n = object.child_count();
    auto [begin, end]
        = grid ? placed_range(object, *grid, area, transform, inner) : std::pair<std::size_t, std::size_t> { 0, n };
    auto& placement = object.placement_for_layout();
    placement.placed_begin = begin;
    placement.placed_end = end;

    int const count = grid ? cell_count(object, *grid) : static_cast<int>(object.shown_child_count());
    // In a range every child is shown, so a child's cell is its place among its siblings.
    int index = static_cast<int>(begin);
    for (std::size_t i = begin; i < end; ++i) {
        Object& child = object.child(i);
        int cell = index;
        if (child.shown())
            ++index;
        place(child, child_rect(object, grid, scroll, area, child, cell, count), transform, inner, pass, true);
    }
}

void place(Object& object, Rect layout_rect, LayoutTransform const& parent, LayoutClip const& clip, Pass const& pass,
           bool recurse)
{
    if (auto* grid = object.get<GridContainer>();
        grid && grid->fit_height && !(object.parent() && object.parent()->get<ScrollView>()))
        layout_rect = fitted_to_rows(object, *grid, layout_rect);
    Vec3 s = object.scale();
    LayoutTransform transform = parent.scaled_about(layout_rect.center(), s.x, s.y);
    Rect screen = transform.apply(layout_rect);
    object.set_screen_rect(screen, clip.rect, clip.on);
    auto& p = object.placement_for_layout();
    p.layout_rect = layout_rect;
    p.transform = transform;
    p.stamp = pass.stamp;
    if (!recurse) {
        // Its children are placed when they are asked for, like it was.
        p.placed_begin = 0;
        p.placed_end = object.child_count();
        return;
    }
    if (pass.hits) {
        if (auto* hit = object.get<HitArea>())
            pass.hits->emplace_back(hit);
    }
    place_children(object, layout_rect, transform, clip, pass);
}

}

void lay_out(Object& root, Rect screen, std::vector<Handle<HitArea>>* placed_hits)
{
    Pass pass { root.scene().next_layout_stamp(), placed_hits };
    root.set_screen_rect(screen, {}, false);
    auto& p = root.placement_for_layout();
    p.layout_rect = screen;
    p.transform = {};
    p.stamp = pass.stamp;
    place_children(root, screen, LayoutTransform {}, LayoutClip {}, pass);
}

void place_alone(Object& object)
{
    Object* parent = object.parent();
    if (!parent)
        return;
    // The parent first, from its own parent if it was not placed either.
    Object::Placement const& from = parent->placement();
    Rect const parent_rect = parent->rect();
    auto* grid = parent->get<GridContainer>();
    auto* scroll = parent->get<ScrollView>();
    LayoutClip clip { parent->clip_rect(), parent->clipped() };
    if (scroll)
        clip = clip.narrowed(parent_rect);
    int count = grid ? cell_count(*parent, *grid) : static_cast<int>(parent->shown_child_count());
    int index = 0;
    if (grid && object.shown() && grid->slots < 0) {
        if (parent->shown_child_count() == parent->child_count()) {
            index = object.index_in_parent();
        } else {
            for (std::size_t i = 0; i < parent->child_count() && &parent->child(i) != &object; ++i)
                index += parent->child(i).shown() ? 1 : 0;
        }
    }
    Pass pass { object.scene().layout_stamp(), nullptr };
    place(object, child_rect(*parent, grid, scroll, from.layout_rect, object, index, count), from.transform, clip, pass,
          false);
}

}
