// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <string>

namespace lumora {

class GameManager;

// The wallpaper panel's "Each monitor" choice: its button is shown while the desktop has more than
// one monitor, and its tap puts a picture on each monitor, matched to the monitor's shape. It sits
// beside the hub on the hub's object (its routine outlives the panel, which the tap closes) and
// keeps its own state; the hub keeps the open picture.
class EachMonitorChoice final : public engine::Component {
public:
    std::string_view class_name() const override { return "EachMonitorChoice"; }

    engine::Handle<GameManager> manager;
    // The panel's "Each monitor" button.
    engine::Handle<engine::Object> button;

    // The choice of the hub's scene, if it has one.
    static EachMonitorChoice* of(GameManager const& manager);

    // Hides the button and asks the desktop for its monitors; the answer shows it again.
    void ask_for_monitors();
    // The button's tap: the permission to save pictures, then the routine "EachMonitorWallpaper"
    // and the spinner "Each Monitor".
    void choose();

private:
    engine::Routine set_each_monitor();
    // Says why no picture was set on each monitor, and offers one picture on all of them instead.
    void refused(std::string const& why);

    // Which opening of the panel asked the desktop for its monitors last; older answers are dropped.
    std::uint64_t m_asked = 0;
};

}
