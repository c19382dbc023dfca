// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

#include <optional>

namespace lumora::scenes {

// Moves its object up by `lift` while another object is active, and back down once it is not:
// the offline bar above the viewer's bottom panel, whose buttons it would cover.
class LiftedWhile final : public engine::Component {
public:
    std::string_view class_name() const override { return "LiftedWhile"; }

    engine::Handle<engine::Object> other;
    float lift = 0;

    void on_frame() override
    {
        if (!m_base)
            m_base = object().layout;
        bool const up = other && other->active();
        engine::RectSpec spec = *m_base;
        if (up) {
            spec.offset_min.y += lift;
            spec.offset_max.y += lift;
        }
        object().layout = spec;
    }

private:
    std::optional<engine::RectSpec> m_base;
};

}
