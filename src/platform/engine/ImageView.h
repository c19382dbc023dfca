// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/gfx/Texture.h"

namespace lumora::engine {

// Shows a texture (or a plain colour when it has none). Holding the texture keeps its pixels alive:
// textures are shared handles. By default it takes taps (so a panel's picture is not tapped through).
class ImageView final : public Component {
public:
    std::string_view class_name() const override { return "ImageView"; }
    std::unique_ptr<Component> copy() const override { return std::make_unique<ImageView>(*this); }

    gfx::TextureRef texture;
    bool enabled = true;
    // Tints the texture (white shows it as it is); without a texture the view is this colour.
    Color color {};
    // Without a texture the view draws nothing (a picture view that waits for its picture).
    bool clear_when_empty = false;
    bool preserve_aspect = false;
    // Fills the rectangle and crops what is outside (a picture in a grid cell).
    bool cover = false;
    bool blocks_taps = true;
    float corner_radius = 0;

    bool is_tap_target() const override { return blocks_taps && enabled; }
};

}
