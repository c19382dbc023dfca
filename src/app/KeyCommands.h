// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FocusRing.h"
#include "platform/engine/Handle.h"

namespace lumora {

class GameManager;

namespace engine {
class ScrollView;
}

// The desktop's keys over a main scene, beside the back key (the controller's): Ctrl+Q quits as the
// quit button does, Ctrl+F puts the focus in the search field (closing the viewer first when it is
// open), Left and Right turn the viewer's pages, and in a grid Up, Down, Page Up, Page Down, Home
// and End scroll it (unless the focus ring is on one of its tiles: then the arrows move the ring).
// Keys for a focused text field stay the field's.
class KeyCommands final : public engine::Component {
public:
    std::string_view class_name() const override { return "KeyCommands"; }

    engine::Handle<GameManager> manager;
    engine::Handle<engine::FocusRing> ring;

    void on_frame() override;

    // The scroll view of the grid a click in its middle would reach: the grid in view.
    engine::ScrollView* shown_grid() const;

private:
    void find();
    bool viewer_keys();
    void scroll_keys();
};

}
