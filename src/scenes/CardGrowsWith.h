#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace lumora::scenes {

// Gives a card one of two rectangles: the taller one while a control at its end is shown, so a
// control that comes and goes (the wallpaper panel's "Each monitor") leaves no gap.
class CardGrowsWith final : public engine::Component {
public:
    std::string_view class_name() const override { return "CardGrowsWith"; }

    engine::Handle<engine::Object> card;
    engine::Handle<engine::Object> control;
    engine::RectSpec without;
    engine::RectSpec with;

    void on_frame() override
    {
        if (card)
            card->layout = control && control->shown() ? with : without;
    }
};

}
