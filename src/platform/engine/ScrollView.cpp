// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/ScrollView.h"

#include <algorithm>

namespace lumora::engine {

// Keeps the scroll offset within the range the layout reports. A position set with
// set_normalized() stays wanted and is applied again at each set_max_offset(), until set_offset(),
// which dragging and the wheel also use, replaces it.
float ScrollView::normalized() const
{
    if (m_max_offset <= 0)
        return 1;
    return 1 - m_offset / m_max_offset;
}

void ScrollView::set_normalized(float value)
{
    value = std::clamp(value, 0.f, 1.f);
    m_wanted_normalized = value;
    // Position 0.25 with a range of 400 gives offset 300.
    m_offset = (1 - value) * m_max_offset;
}

void ScrollView::set_offset(float offset)
{
    // -1 lies outside 0 to 1 and means that no position is wanted.
    m_wanted_normalized = -1;
    m_offset = std::clamp(offset, 0.f, std::max(0.f, m_max_offset));
}

void ScrollView::set_max_offset(float max_offset)
{
    m_max_offset = std::max(0.f, max_offset);
    if (m_wanted_normalized >= 0)
        m_offset = (1 - m_wanted_normalized) * m_max_offset;
    m_offset = std::clamp(m_offset, 0.f, m_max_offset);
}

DragReply ScrollView::on_drag_begin(Vec2) { return DragReply::PassOn; }

void ScrollView::on_drag_move(Vec2, Vec2 delta)
{
    if (vertical)
        set_offset(m_offset + delta.y);
}

bool ScrollView::on_wheel(Vec2 amount)
{
    if (!vertical || m_max_offset <= 0)
        return false;
    set_offset(m_offset - amount.y * wheel_step);
    return true;
}

}
