// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/TextureCache.h"

#include "platform/core/Log.h"

#include <SDL.h>

namespace lumora::host {

// Uploads a texture's pixels on the first get() and returns the stored handle on later calls. The
// cache owns the SDL textures: a handle is good until sweep() finds its source gone or clear()
// runs, and the cache must be cleared before its renderer is destroyed. get() frees nothing
// itself, so the owner has to call sweep() from time to time.
TextureCache::~TextureCache() { clear(); }

TextureCache::Uploaded TextureCache::get(gfx::TextureRef const& texture)
{
    if (!texture)
        return {};
    auto it = m_entries.find(texture->id());
    if (it != m_entries.end())
        return it->second.uploaded;
    gfx::Image const& image = texture->renderer_pixels();
    Uploaded uploaded;
    // SDL reads width * height * 4 bytes from the buffer, so an image of another size is not
    // uploaded and is remembered as nullptr.
    if (!image.empty() && image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4) {
        uploaded.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width,
                                             image.height);
        if (uploaded.texture) {
            SDL_UpdateTexture(uploaded.texture, nullptr, image.rgba.data(), image.width * 4);
            SDL_SetTextureBlendMode(uploaded.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(uploaded.texture, SDL_ScaleModeLinear);
            uploaded.opaque = true;
            // Alpha is the fourth byte of each pixel: a 2 by 1 image has it at 3 and 7. The scan
            // ends at the first value below 255.
            for (std::size_t i = 3; i < image.rgba.size() && uploaded.opaque; i += 4)
                uploaded.opaque = image.rgba[i] == 255;
        } else {
            log_line(std::string("Renderer: texture ") + std::to_string(image.width) + "x"
                     + std::to_string(image.height) + " not uploaded: " + SDL_GetError());
        }
    }
    // A refused texture is remembered too (as nullptr), so it is not retried every frame.
    m_entries.emplace(texture->id(), Entry { texture, uploaded });
    return uploaded;
}

void TextureCache::sweep()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.source.expired()) {
            if (it->second.uploaded.texture)
                SDL_DestroyTexture(it->second.uploaded.texture);
            // erase() invalidates the iterator and returns the next one, so only the other branch
            // steps forward.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear()
{
    for (auto& [id, entry] : m_entries) {
        if (entry.uploaded.texture)
            SDL_DestroyTexture(entry.uploaded.texture);
    }
    m_entries.clear();
}

}
