// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::gfx {

enum class TextureError { NotReadable, Empty, EncodeFailed, NoActiveTarget, OutOfBounds };

char const* to_string(TextureError error);

// A line that says what went wrong with which texture and what to do instead.
std::string describe(TextureError error, Texture const& texture);

// The pixels of a texture for code that reads them. A texture created not readable refuses:
// its pixels are there only for the renderer, so read it through a render target instead.
Result<Image const*, TextureError> read_texture(Texture const& texture);

// PNG bytes of a readable texture.
Result<std::vector<std::uint8_t>, TextureError> encode_texture_png(Texture const& texture);

}
