// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/TileWindow.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace lumora {

using namespace engine;

// Holds cells for a moving stretch of positions in a list owned by the caller. `open` stores the
// list and binds the first rows; from then on `on_frame` runs `keep_window`, which turns the
// scroll offset into a half-open range of positions, unbinds what lies outside it and binds what
// is missing. All binding and unbinding goes through `bind_position` and `unbind_position`, which
// change `m_bound` and the list together. The list is held by pointer, so it must outlive the
// window or `close` must come first. Opening while a list is open closes that one before the new
// list is taken.
void TileWindow::open(ObjectList& list, std::size_t count)
{
    if (m_list)
        close();
    m_list = &list;
    m_count = count;
    list.assign(count, Handle<Object> {});
    if (auto* grid = object().get<GridContainer>())
        grid->slots = static_cast<int>(count);
    // A new list is shown from its top.
    auto [first, last] = window_at(0);
    for (std::size_t p = first; p < last; ++p)
        bind_position(p);
}

void TileWindow::close()
{
    if (!m_list)
        return;
    // Last position first, as a grid hands its cells back.
    std::vector<std::size_t> positions;
    // The positions are copied out first because `unbind_position` erases from `m_bound`, which
    // would invalidate an iterator walking it.
    for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it)
        positions.push_back(it->first);
    for (std::size_t p : positions)
        unbind_position(p);
    m_bound.clear();
    m_list = nullptr;
    m_count = 0;
    if (auto* grid = object().get<GridContainer>())
        grid->slots = -1;
}

Object* TileWindow::cell_at(std::size_t position)
{
    if (!m_list || position >= m_count || position >= m_list->size())
        return nullptr;
    if (auto found = m_bound.find(position); found != m_bound.end())
        return found->second.get();
    // Nothing pins a cell bound here outside the window: the next `keep_window` lets it go again
    // unless `is_kept` holds for its position.
    Object* cell = bind_position(position);
    if (!cell)
        return nullptr;
    // Asked for now (by the viewer): its components are used before the next frame would start them.
    for (Component* c : cell->components())
        scene().start_now(*c);
    return cell;
}

std::pair<std::size_t, std::size_t> TileWindow::window() const
{
    auto* scroll = object().parent() ? object().parent()->get<ScrollView>() : nullptr;
    return window_at(scroll ? scroll->offset() : 0);
}

std::pair<std::size_t, std::size_t> TileWindow::window_at(float offset) const
{
    auto* grid = object().get<GridContainer>();
    if (!grid || m_count == 0)
        return { 0, 0 };
    Vec2 const screen = engine().screen_size();
    // The width falls back from the grid's own rectangle to the parent's and then to the screen's,
    // since a rectangle may still be zero. The height is the parent's, or the screen's when that
    // is zero.
    float width = object().placement().layout_rect.w;
    float height = screen.y;
    if (Object* viewport = object().parent()) {
        Rect const area = viewport->placement().layout_rect;
        if (width <= 0)
            width = area.w;
        if (area.h > 0)
            height = area.h;
    }
    if (width <= 0)
        width = screen.x;
    auto [first, last] = grid->rows_between(width, static_cast<int>(m_count), offset, offset + height);
    std::size_t const cols = static_cast<std::size_t>(std::max(1, grid->columns));
    // Rounds up so that a part-filled last row counts: 100 positions in 3 columns give (100 + 2) /
    // 3 = 34 rows.
    std::size_t const rows = (m_count + cols - 1) / cols;
    std::size_t const from = static_cast<std::size_t>(std::max(0, first - margin_rows));
    std::size_t const to = std::min(rows, static_cast<std::size_t>(std::max(0, last + margin_rows)));
    // Rows become positions, cut to the count. With 3 columns, 100 positions and a margin of 2,
    // rows 5 to 9 widen to 3 to 11, giving positions [9, 33); row 34 would end at 102 and is cut
    // to 100.
    return { std::min(m_count, from * cols), std::min(m_count, to * cols) };
}

bool TileWindow::is_kept(std::size_t position) const
{
    if (Object* focused = ring ? ring->focused() : nullptr;
        focused && focused->parent() == &object() && focused->grid_slot == static_cast<int>(position))
        return true;
    if (!kept)
        return false;
    std::optional<std::size_t> const centre = kept();
    if (!centre)
        return false;
    std::size_t const reach = static_cast<std::size_t>(std::max(0, kept_reach));
    // Written as sums because the positions are unsigned: with a centre of 1 and a reach of 3,
    // `centre - reach` would wrap round. That case keeps 0 to 4, and a centre of 10 keeps 7 to 13.
    return position + reach >= *centre && position <= *centre + reach;
}

void TileWindow::keep_window()
{
    if (!m_list)
        return;
    auto const [first, last] = window();
    // The cells outside go first, so the rows coming in find them in the pool.
    std::vector<std::size_t> leaving;
    // Only collected here; unbinding inside the loop would erase the entry the loop stands on.
    for (auto const& [p, cell] : m_bound) {
        if ((p < first || p >= last) && !is_kept(p))
            leaving.push_back(p);
    }
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
        unbind_position(*it);
    for (std::size_t p = first; p < last; ++p) {
        if (!m_bound.contains(p))
            bind_position(p);
    }
}

Object* TileWindow::bind_position(std::size_t position)
{
    Object* cell = pool ? pool->first_child() : nullptr;
    if (!cell && make_cell)
        cell = &make_cell(object());
    if (!cell)
        return nullptr;
    // Children stay in position order, so the tree lists them as the grid shows them.
    auto const next = m_bound.lower_bound(position);
    // The number of bound positions below this one is the child index: with 9, 10 and 12 bound, 11
    // goes in at index 2.
    std::size_t const index = static_cast<std::size_t>(std::distance(m_bound.begin(), next));
    cell->grid_slot = static_cast<int>(position);
    cell->set_parent(object(), index);
    m_bound.emplace(position, cell);
    if (position < m_list->size())
        (*m_list)[position] = cell;
    // Runs last, when the cell has its slot, its parent and its entries in the map and the list,
    // so the callback can rely on all of them.
    if (bind)
        bind(*cell, position);
    return cell;
}

void TileWindow::unbind_position(std::size_t position)
{
    auto found = m_bound.find(position);
    if (found == m_bound.end())
        return;
    // Read before the erase, which destroys the handle. If the cell itself is already gone, the
    // map and list entries are still cleared and the callback is skipped.
    Object* cell = found->second.get();
    m_bound.erase(found);
    if (position < m_list->size())
        (*m_list)[position].reset();
    if (!cell)
        return;
    cell->grid_slot = -1;
    if (unbind)
        unbind(*cell);
}

}
