// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace lumora::engine {

// Fades an object and everything below it, and decides whether that part of the tree takes taps
// (receives_taps) and whether its controls respond (interactable).
class OpacityGroup final : public Component {
public:
    std::string_view class_name() const override { return "OpacityGroup"; }
    std::unique_ptr<Component> copy() const override { return std::make_unique<OpacityGroup>(*this); }

    float opacity = 1;
    bool interactable = true;
    bool receives_taps = true;
};

// Whether pointer input may reach this object: no group above it (itself included) refuses taps.
bool taps_reach(Object const&);
// Whether controls on this object respond: every group above it is interactable.
bool interactable_here(Object const&);

}
