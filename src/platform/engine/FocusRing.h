// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/TextLabel.h"

#include <string>
#include <vector>

namespace lumora::engine {

class Scene;

// The keyboard's focus ring. Tab and Shift+Tab move it over the controls that a click can reach
// now, in tree order: the controls of the topmost panel (a panel over others takes their clicks)
// and the tiles of the grid in view. Enter or Space click the control it is on, through the normal
// input path. The arrows move it within a grid (the tiles of one GridContainer), scrolling the
// grid's ScrollView to keep it in view. A press of the pointer elsewhere takes it away.
//
// It sits on an object that stays active; its `frame` (an object whose parent covers the screen
// from its bottom left corner) follows the focused control's rectangle and is hidden while nothing
// has the ring. The scene gives the frame its look and the label that shows the control's
// readable name.
class FocusRing final : public Component {
public:
    std::string_view class_name() const override { return "FocusRing"; }

    Handle<Object> frame;
    Handle<TextLabel> name_label;
    float margin = 3;

    void on_start() override;
    void on_frame() override;

    Object* focused() const { return m_focused.get(); }
    // Whether the ring is on a tile of a grid, where the arrows move it.
    bool in_grid() const;
    // Tab (+1) and Shift+Tab (-1): the next or previous reachable control, round the end.
    void step(int direction);
    // The neighbour in the grid: dx columns, dy rows (down is +1); false at the grid's edge.
    bool move_in_grid(int dx, int dy);
    // A click on the focused control.
    void activate();
    void clear();

    // What a click can reach now, in tree order.
    static std::vector<Object*> reachable(Scene const&);
    // A control's name as a person reads it: its caption when that has letters, else its name.
    static std::string readable_name(Object const&);

private:
    void focus(Object*);
    void follow();
    bool reachable_now(Object const&) const;

    Handle<Object> m_focused;
    Vec2 m_pointer {};
};

}
