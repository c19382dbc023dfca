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

    // Where the bar's centre stands now, in screen space.
    engine::Vec2 position() const;

private:
    void begin_move();
    void place_at(engine::Vec2 centre);
};

}
