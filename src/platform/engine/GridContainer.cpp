// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/GridContainer.h"

#include <algorithm>

namespace lumora::engine {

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
    int rows = (count + cols - 1) / cols;
    float h = padding_top + padding_bottom;
    if (rows > 0)
        h += static_cast<float>(rows) * cell_height_for(width) + static_cast<float>(rows - 1) * spacing;
    return h;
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
        int in_row = std::min(cols, count - row * cols);
        float row_width = static_cast<float>(in_row) * cw + static_cast<float>(in_row - 1) * spacing;
        x = area.x + (area.w - row_width) / 2 + static_cast<float>(col) * (cw + spacing);
    }
    float top = area.top() - padding_top - static_cast<float>(row) * (ch + spacing);
    return { x, top - ch, cw, ch };
}

}
