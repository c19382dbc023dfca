// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"

namespace lumora::gfx {

// Scales to width x height: an area average on each axis that shrinks (every source pixel counts
// by how much of it a target pixel covers) and bilinear on each axis that grows. Colours are
// weighted by alpha, so transparent pixels lend no colour to their neighbours. A size of 0 or
// below, or an empty source, gives an empty image.
Image resize(Image const& source, int width, int height);

// The part of the picture inside the rectangle, the rectangle first clamped to the picture;
// empty when they do not overlap.
Image crop(Image const& source, int x, int y, int width, int height);

// The largest centred part whose width / height is `aspect`. An aspect that is not a positive
// finite number leaves the picture as it is.
Image crop_to_aspect(Image const& source, double aspect);

}
