// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ScrollView.h"

namespace lumora::engine {

// A vertical scroll bar bound to a scroll view: value 1 is the top, 0 the bottom.
class ScrollBar final : public Component {
public:
    std::string_view class_name() const override { return "ScrollBar"; }

    Handle<ScrollView> view;

    float value() const { return view ? view->normalized() : m_value; }
    void set_value(float value)
    {
        m_value = value;
        if (view)
            view->set_normalized(value);
    }

private:
    float m_value = 1;
};

}
