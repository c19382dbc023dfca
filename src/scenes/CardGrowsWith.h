// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace lumora::scenes {

// Gives a sheet along the bottom of the screen one of two rectangles: the taller one while a
// control at its end is shown, so a control that comes and goes (the wallpaper panel's "Each
// monitor") leaves no gap. A window too short for the sheet gets it scaled down to fit, its
// bottom edge where it was, so the title and every control stay in the window and clickable.
class CardGrowsWith final : public engine::Component {
public:
    std::string_view class_name() const override { return "CardGrowsWith"; }

    engine::Handle<engine::Object> card;
    engine::Handle<engine::Object> control;
    engine::RectSpec without; // bottom-anchored: offset_min.y is the gap below it
    engine::RectSpec with;
    float room_above = 12; // the least space left above the sheet

    void on_frame() override;
};

}
