// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/TextLabel.h"

#include <string>

namespace lumora::engine {

// A text label whose text may carry the renderer's <b>, <i> and <color=#RRGGBB> tags. Its text
// lives in a TextLabel on the same object with `rich` set, so drawing and the tree dump treat it as
// any label; the class gives fields that take a rich label a type of their own. Make one with
// add_to(), which puts both components on the object.
class RichTextLabel final : public Component {
public:
    std::string_view class_name() const override { return "RichTextLabel"; }
    std::unique_ptr<Component> copy() const override { return std::make_unique<RichTextLabel>(*this); }

    static RichTextLabel& add_to(Object& object)
    {
        TextLabel* label = object.get<TextLabel>();
        if (!label)
            label = &object.add<TextLabel>();
        label->rich = true;
        return object.add<RichTextLabel>();
    }

    TextLabel* label() const { return object().get<TextLabel>(); }

    std::string const& text() const
    {
        static std::string const none;
        TextLabel* l = label();
        return l ? l->text : none;
    }
    void set_text(std::string text)
    {
        if (TextLabel* l = label())
            l->text = std::move(text);
    }
};

}
