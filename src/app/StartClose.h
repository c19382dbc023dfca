// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace lumora {

// The start scene's only behaviour: switch to "Menu" 0.1 s after it loads.
class StartClose final : public engine::Component {
public:
    std::string_view class_name() const override { return "StartClose"; }
    void on_load() override;
    void SahneDegistir();
};

}
