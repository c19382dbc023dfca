// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/TextureAccess.h"

#include "platform/gfx/Codec.h"

namespace lumora::gfx {

// Guards direct access to texture pixels and words the errors that result. PNG encoding goes
// through the same check as plain reading, so both refuse unreadable and empty textures with the
// same errors.
char const* to_string(TextureError error)
{
    switch (error) {
    case TextureError::NotReadable: return "not readable";
    case TextureError::Empty: return "empty";
    case TextureError::EncodeFailed: return "encoding failed";
    case TextureError::NoActiveTarget: return "no render target is active";
    case TextureError::OutOfBounds: return "rectangle outside the render target";
    }
    return "unknown";
}

std::string describe(TextureError error, Texture const& texture)
{
    // An unlabelled texture is named by its id, giving for example "texture #7 (64x32): empty".
    std::string name = texture.label().empty() ? "#" + std::to_string(texture.id()) : "'" + texture.label() + "'";
    std::string line = "texture " + name + " (" + std::to_string(texture.width()) + "x"
        + std::to_string(texture.height()) + "): " + to_string(error);
    if (error == TextureError::NotReadable)
        line += ": draw it into a render target and read the pixels back from there";
    return line;
}

Result<Image const*, TextureError> read_texture(Texture const& texture)
{
    Image const* pixels = texture.pixels();
    // Tested before emptiness, so an unreadable texture that is also empty reports NotReadable.
    if (!pixels)
        return TextureError::NotReadable;
    if (pixels->empty())
        return TextureError::Empty;
    // The pointer refers to the image inside the texture and is valid only while that texture
    // lives.
    return pixels;
}

Result<std::vector<std::uint8_t>, TextureError> encode_texture_png(Texture const& texture)
{
    auto pixels = read_texture(texture);
    if (!pixels)
        return pixels.error();
    auto bytes = encode_png(**pixels);
    // The encoder's own error is dropped; callers see just EncodeFailed.
    if (!bytes)
        return TextureError::EncodeFailed;
    return std::move(*bytes);
}

}
