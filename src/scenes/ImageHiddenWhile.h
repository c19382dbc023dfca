// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"

namespace lumora::scenes {

// Leaves an image view undrawn while another object is active in the scene, and draws it again
// once that object is not: the section marker bar while a section without a marker is shown.
class ImageHiddenWhile final : public engine::Component {
public:
    std::string_view class_name() const override { return "ImageHiddenWhile"; }

    engine::Handle<engine::ImageView> view;
    engine::Handle<engine::Object> other;

    void on_frame() override
    {
        if (view)
            view->enabled = !(other && other->active());
    }
};

}
