#include "host/TextureCache.h"

#include "platform/core/Log.h"

#include <SDL.h>

namespace lumora::host {

TextureCache::~TextureCache() { clear(); }

SDL_Texture* TextureCache::get(gfx::TextureRef const& texture)
{
    if (!texture)
        return nullptr;
    auto it = m_entries.find(texture->id());
    if (it != m_entries.end())
        return it->second.uploaded;
    gfx::Image const& image = texture->renderer_pixels();
    SDL_Texture* uploaded = nullptr;
    if (!image.empty() && image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4) {
        uploaded = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (uploaded) {
            SDL_UpdateTexture(uploaded, nullptr, image.rgba.data(), image.width * 4);
            SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
        } else {
            log_line(std::string("Renderer: texture ") + std::to_string(image.width) + "x" + std::to_string(image.height)
                     + " not uploaded: " + SDL_GetError());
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
            if (it->second.uploaded)
                SDL_DestroyTexture(it->second.uploaded);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear()
{
    for (auto& [id, entry] : m_entries) {
        if (entry.uploaded)
            SDL_DestroyTexture(entry.uploaded);
    }
    m_entries.clear();
}

}
