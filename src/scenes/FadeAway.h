// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"
#include "platform/engine/TextLabel.h"

#include <vector>

namespace lumora::scenes {

// Lets a passing hint go on its own: `delay` seconds after the scene starts, the target's image
// view and text labels (its own and its children's) fade out over `seconds`, then the target is
// hidden. A target hidden before then stays hidden.
class FadeAway final : public engine::Component {
public:
    std::string_view class_name() const override { return "FadeAway"; }

    engine::Handle<engine::Object> target;
    double delay = 4;
    double seconds = 0.6;

    void on_start() override;

private:
    void begin_fade();
    void apply(float opacity);

    // The colours' alphas at the start of the fade.
    template<typename Part>
    struct Shade {
        engine::Handle<Part> part;
        unsigned char alpha = 255;
    };
    std::vector<Shade<engine::ImageView>> m_views;
    std::vector<Shade<engine::TextLabel>> m_labels;
};

}
