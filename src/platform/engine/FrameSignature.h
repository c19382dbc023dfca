// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <optional>

namespace lumora::engine {

class Scene;

// A digest of what a frame of the scene shows: for every object that can be seen (shown, on the
// screen, inside its scroll views' viewports) its rectangle and what its widgets draw with. Two
// frames with the same digest look the same, so the second need not be drawn. The walk visits what
// the renderer visits, no more; `caret_blinks` is set when a focused field's caret blinks, as
// its look then changes with time alone.
//
// `steady` is the digest without the caret's blink, and `caret_area` where the blinking caret's
// field is drawn: a frame whose steady digest is the last one's changed only there.
struct FrameSignature {
    std::uint64_t digest = 0;
    bool caret_blinks = false;
    std::uint64_t steady = 0;
    std::optional<Rect> caret_area;

    static FrameSignature of(Scene&);
};

}
