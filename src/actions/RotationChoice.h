// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

#include <string>
#include <vector>

namespace lumora {

// The More panel's "Change wallpaper every:" choice, on its row: the systemd user timer that runs
// `lumora rotate` over the shown layout's favourites, put on, changed or taken off without blocking
// the frame loop (systemctl runs through the process launcher). It keeps its own state; the hub
// knows nothing of it.
class RotationChoice final : public engine::Component {
public:
    std::string_view class_name() const override { return "RotationChoice"; }

    // The marks of the choice buttons, in the order "off", "1 h", "3 h", "daily"; the mark of the
    // timer that is on is shown.
    std::vector<engine::Handle<engine::Object>> marks;
    // A change under way (systemctl runs); taps meanwhile are refused.
    bool changing = false;

    // "off", "1h", "3h" or "daily": installs the timer of the same units `lumora rotate --every`
    // writes, for this layout's favourites, or removes it; the outcome is a notice.
    void choose(std::string const& word);
    // Marks the choice of the timer that is on now.
    void mark();
};

}
