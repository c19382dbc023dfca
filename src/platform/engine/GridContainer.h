// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <utility>

namespace lumora::engine {

// Places the active children of its object in rows of `columns` cells, from the top left, with
// even gutters. With fit_height the object's own height becomes that of its rows (the content of
// a scroll view grows with its grid).
class GridContainer final : public Component {
public:
    std::string_view class_name() const override { return "GridContainer"; }

    int columns = 3;
    // Cell height as a fraction of the cell width, unless cell_height is set.
    float cell_aspect = 1;
    float cell_height = 0;
    float spacing = 8;
    float padding_left = 8, padding_right = 8, padding_top = 8, padding_bottom = 8;
    bool fit_height = true;
    // Centres a row that is not full (the short-list layout).
    bool center_rows = false;
    // A grid that holds cells only for the rows in view: the number of cells it stands for (its
    // height follows it), each child placed at its Object::grid_slot. -1: a grid of its children.
    int slots = -1;

    // The rows [first, last) that reach the band from `from` to `to` measured down from the top of
    // a grid `width` wide with `count` cells.
    std::pair<int, int> rows_between(float width, int count, float from, float to) const;

    float cell_width_for(float width) const;
    float cell_height_for(float width) const;
    float content_height(float width, int count) const;
    Rect cell(Rect const& area, int index, int count) const;
};

}
