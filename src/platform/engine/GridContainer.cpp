// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/GridContainer.h"

#include <algorithm>
#include <cmath>

namespace lumora::engine {

// Fewer than one column counts as one, so there is no division by zero. With the default settings
// a width of 320 gives (320 - 16 - 16) / 3 = 96.
float GridContainer::cell_width_for(float width) const
{
    int cols = std::max(1, columns);
    return std::max(0.f,
                    (width - padding_left - padding_right - spacing * static_cast<float>(cols - 1))
                        / static_cast<float>(cols));
}

float GridContainer::cell_height_for(float width) const
{
    return cell_height > 0 ? cell_height : cell_width_for(width) * cell_aspect;
}

float GridContainer::content_height(float width, int count) const
{
    int cols = std::max(1, columns);
    // Rounds up, so 7 cells in 3 columns take 3 rows. Without cells the height is the two paddings
    // alone.
    int rows = (count + cols - 1) / cols;
    float h = padding_top + padding_bottom;
    if (rows > 0)
        h += static_cast<float>(rows) * cell_height_for(width) + static_cast<float>(rows - 1) * spacing;
    return h;
}

std::pair<int, int> GridContainer::rows_between(float width, int count, float from, float to) const
{
    int const cols = std::max(1, columns);
    int const rows = (std::max(0, count) + cols - 1) / cols;
    float const pitch = cell_height_for(width) + spacing;
    if (rows == 0 || pitch <= 0 || to <= from)
        return { 0, 0 };
    // Row r spans [padding_top + r * pitch, that + cell height) from the top.
    float const cell_h = cell_height_for(width);
    // Rows that only touch the band are left out. With padding 8, cells 96 high and a pitch of
    // 104, the band from 104 to 216 gives { 1, 2 }: row 0 ends at 104 and row 2 starts at 216.
    int first = static_cast<int>(std::floor((from - padding_top - cell_h) / pitch)) + 1;
    int last = static_cast<int>(std::ceil((to - padding_top) / pitch));
    first = std::clamp(first, 0, rows);
    // Clamped from `first` up, so a band beyond the grid gives an empty range, not a reversed one.
    last = std::clamp(last, first, rows);
    return { first, last };
}

Rect GridContainer::cell(Rect const& area, int index, int count) const
{
    int cols = std::max(1, columns);
    float cw = cell_width_for(area.w);
    float ch = cell_height_for(area.w);
    int row = index / cols;
    int col = index % cols;
    float x = area.x + padding_left + static_cast<float>(col) * (cw + spacing);
    if (center_rows) {
        // Only the last row can be short: cell 6 of 7 in 3 columns is alone in its row. A centred
        // row ignores the side paddings.
        int in_row = std::min(cols, count - row * cols);
        float row_width = static_cast<float>(in_row) * cw + static_cast<float>(in_row - 1) * spacing;
        x = area.x + (area.w - row_width) / 2 + static_cast<float>(col) * (cw + spacing);
    }
    // Rows count down from the top while y grows upwards.
    float top = area.top() - padding_top - static_cast<float>(row) * (ch + spacing);
    return { x, top - ch, cw, ch };
}

}
