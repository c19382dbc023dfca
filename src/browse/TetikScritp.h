// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace lumora {

// The scroll trigger zone of a grid: it sits beside a trigger area laid over the visible part of
// the grid, starts a tile's thumbnail when its cell comes into the zone and frees it when the cell
// leaves, so memory holds only the thumbnails of the tiles in view. Cells without a tile are
// ignored.
class TetikScritp final : public engine::Component {
public:
    std::string_view class_name() const override { return "TetikScritp"; }

    void on_trigger_enter(engine::Object& cell) override;
    void on_trigger_exit(engine::Object& cell) override;
};

}
