// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/CardGrowsWith.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace lumora::scenes {

void CardGrowsWith::on_frame()
{
    if (!card)
        return;
    engine::RectSpec spec = control && control->shown() ? with : without;
    float const below = spec.offset_min.y;
    float const height = spec.offset_max.y - spec.offset_min.y;
    float const room = engine().screen_size().y - below - room_above;
    float const k = height > 0 && room > 0 ? std::min(1.f, room / height) : 1.f;
    // Scale works about the centre: lowered by what the scale takes off below it.
    float const drop = height * (1 - k) / 2;
    spec.offset_min.y -= drop;
    spec.offset_max.y -= drop;
    card->layout = spec;
    card->set_scale(k);
}

}
