// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/GameManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/FocusRing.h"
#include "platform/engine/Object.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <map>
#include <string_view>
#include <utility>

namespace lumora {

// Keeps cells only for the rows of a long grid that can be seen, and a margin of rows either side:
// a grid of a hundred thousand pictures holds a few dozen cells. Its object is the grid, whose
// GridContainer places each cell at its slot, inside a ScrollView. The grid's list has an entry
// for every position; a position without a cell holds none. As the grid scrolls, the cells of
// rows that leave the window go back to the pool and the rows that come in take cells from it.
// The cells the viewer needs (the open picture and its neighbours) stay while it is open.
class TileWindow final : public engine::Component {
public:
    std::string_view class_name() const override { return "TileWindow"; }

    // Rows kept beyond those in view, above and below.
    int margin_rows = 2;
    // Positions kept either side of the one `kept` names.
    int kept_reach = 3;
    Handle<Object> pool;
    // Makes a cell when the pool has none left (under the given parent).
    std::function<Object&(Object& parent)> make_cell;
    // Gives a cell, already under the grid at its slot, the picture of `position`.
    std::function<void(Object& cell, std::size_t position)> bind;
    // Takes the picture off a cell and moves it back under the pool.
    std::function<void(Object& cell)> unbind;
    // The position whose cell and neighbours stay bound outside the window (the open picture).
    std::function<std::optional<std::size_t>()> kept;
    // The keyboard's focus ring: the cell it is on stays bound, so a tile scrolled out of view
    // keeps the ring until it is back.
    Handle<engine::FocusRing> ring;

    // Begins a windowed list of `count` positions in `list`, shown from its top: cells for the rows
    // at the top are bound, in position order.
    void open(ObjectList& list, std::size_t count);
    // Returns every bound cell to the pool, last position first, and ends the windowed list.
    void close();
    bool serves(ObjectList const& list) const { return m_list == &list; }
    bool is_open() const { return m_list != nullptr; }
    // The cell at `position`, bound (and its components started) now when it has none.
    Object* cell_at(std::size_t position);
    // Binds the rows in view and lets the cells outside the window go.
    void keep_window();
    // The positions [first, last) that the window holds now.
    std::pair<std::size_t, std::size_t> window() const;

    void on_frame() override { keep_window(); }

private:
    std::pair<std::size_t, std::size_t> window_at(float offset) const;
    Object* bind_position(std::size_t position);
    void unbind_position(std::size_t position);
    bool is_kept(std::size_t position) const;

    ObjectList* m_list = nullptr;
    std::size_t m_count = 0;
    // The positions that have a cell, and their cells (the list may have been cleared under them).
    std::map<std::size_t, Handle<Object>> m_bound;
};

}
