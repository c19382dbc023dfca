// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace lumora {

// The marker bar under the section titles: glides in a straight line at `speed` layout units per
// second from the marker it starts at to the marker of the section entered, on the fixed step, and
// then rests there. Positions are the centres of the markers' rectangles.
class CubukEfekt final : public engine::Component {
public:
    std::string_view class_name() const override { return "CubukEfekt"; }

    engine::Handle<engine::Object> StartKonum;
    engine::Handle<engine::Object> StopKonum;
    float speed = 250;
    float startTime = 0;
    float Uzaklik = 0;
    bool hedefeVarildi = false;

    void on_start() override;
    void on_fixed_step() override;
    void HedefeGit(engine::Object* Hedefim);

    // Puts the bar on a marker at once, without a move (where the scene starts it).
    void place_on(engine::Object const& marker);
    // Where the bar's centre stands, in screen space, as of the last layout pass.
    engine::Vec2 position() const;

private:
    void begin_move();
    void place_at(engine::Vec2 centre);
    engine::Vec2 own_size() const;
};

}
