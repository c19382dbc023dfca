// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>
#include <vector>

namespace lumora::scenes {

// Opens, when the scene starts, the section that a retry's reload was asked to come back to
// (ReloadReturn), by its section button, as the user's tap would have. Home needs nothing.
class ReturnToSection final : public engine::Component {
public:
    std::string_view class_name() const override { return "ReturnToSection"; }

    struct Section {
        std::string panel;
        engine::Handle<engine::Button> button;
    };
    std::vector<Section> sections;

    void on_start() override;
};

}
