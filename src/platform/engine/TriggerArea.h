// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace lumora::engine {

// A two-dimensional trigger area: the object's laid-out rectangle. Hit areas that begin or stop
// overlapping it are reported to the components of its object (on_trigger_enter / on_trigger_exit).
class TriggerArea final : public Component {
public:
    std::string_view class_name() const override { return "TriggerArea"; }
    void on_shown() override;
    void on_load() override;
    void on_destroy() override;
};

// A hit area: what trigger areas detect, the object's laid-out rectangle (scale 0 covers nothing).
class HitArea final : public Component {
public:
    std::string_view class_name() const override { return "HitArea"; }
    void on_load() override;
    void on_destroy() override;

private:
    friend class Triggers;
    std::uint64_t m_serial = 0; // its place in the order of registration; 0 until registered
};

}
