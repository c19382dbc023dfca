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

// Marks the title of the section on screen: its tab is raised and its caption takes the accent
// colour, whichever way the section was entered (its button, a swipe, a category tile).
class TabHighlight final : public engine::Component {
public:
    std::string_view class_name() const override { return "TabHighlight"; }

    struct Tab {
        engine::Handle<engine::ImageView> back;
        engine::Handle<engine::TextLabel> caption;
        engine::Handle<engine::Object> panel;
    };
    std::vector<Tab> tabs;

    void on_frame() override;
};

}
