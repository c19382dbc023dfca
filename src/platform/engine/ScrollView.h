// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

namespace lumora::engine {

// A viewport that clips what is below it and moves its content: the content is the viewport's
// child given in `content`; dragging and the wheel scroll it. The position is normalised as a
// scroll bar reads it: 1 is the top, 0 the bottom. A scroll view passes its drags on to the drag
// receivers below it.
class ScrollView final : public Component {
public:
    std::string_view class_name() const override { return "ScrollView"; }

    Handle<Object> content;
    bool vertical = true;
    float wheel_step = 60;

    float normalized() const;
    void set_normalized(float value);
    float offset() const { return m_offset; }
    void set_offset(float offset);
    float max_offset() const { return m_max_offset; }

    DragReply on_drag_begin(Vec2) override;
    void on_drag_move(Vec2, Vec2 delta) override;
    bool on_wheel(Vec2 amount) override;
    bool is_tap_target() const override { return false; }

    // The layout pass tells the view how far its content can move.
    void set_max_offset(float max_offset);

private:
    float m_offset = 0;
    float m_max_offset = 0;
    // A position asked for before the layout knew the content's size, applied when it does.
    float m_wanted_normalized = -1;
};

}
