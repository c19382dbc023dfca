// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/TextCache.h"

#include "host/FontSet.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace lumora::host {

// Renders text to textures on first request and hands out the stored image afterwards. The list
// holds the entries in order of use and the index maps each key to its list node; both change
// together, and m_bytes follows the pixel cost of the listed textures. The cache owns the
// textures, so a returned pointer is good only until its entry is evicted by a later get() or
// removed by clear().
TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t max_entries, std::size_t max_bytes)
    : m_renderer(renderer)
    , m_fonts(&fonts)
    , m_max_entries(std::max<std::size_t>(1, max_entries))
    , m_max_bytes(max_bytes)
{
}

// Destroying a renderer frees its textures too, so the cache must go, or be cleared, before the
// renderer does.
TextCache::~TextCache() { clear(); }

void TextCache::clear()
{
    for (auto& e : m_entries) {
        if (e.image.texture)
            SDL_DestroyTexture(e.image.texture);
    }
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

TextImage const* TextCache::get(std::string_view text, int pixels, bool bold, bool italic, int wrap_pixels,
                                engine::Align align)
{
    if (text.empty())
        return nullptr;
    // The zero byte ends the text, so "A1" at 2 pixels and "A" at 12 get different keys. Size 24,
    // bold, upright, wrap 300 adds "24b-300" and then the alignment.
    m_key.assign(text);
    m_key += '\0';
    m_key += std::to_string(pixels);
    m_key += bold ? 'b' : '-';
    m_key += italic ? 'i' : '-';
    m_key += std::to_string(wrap_pixels);
    m_key += static_cast<char>('0' + static_cast<int>(align));
    if (auto it = m_index.find(m_key); it != m_index.end()) {
        // Splicing relinks the node without copying it, so the iterators in the index stay valid.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->image.texture ? &it->second->image : nullptr;
    }

    TextImage image;
    if (TTF_Font* font = m_fonts->font(pixels, bold, italic)) {
        // Alignment is a setting of the font object, not an argument of the render call, so it is
        // set before each rendering.
        TTF_SetFontWrappedAlign(font,
                                align == engine::Align::Center    ? TTF_WRAPPED_ALIGN_CENTER
                                    : align == engine::Align::End ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
        // SDL_ttf needs a terminated string, which a string_view does not promise.
        std::string copy(text);
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), SDL_Color { 255, 255, 255, 255 },
                                                              static_cast<Uint32>(std::max(0, wrap_pixels)));
        if (surface) {
            image.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
            image.width = surface->w;
            image.height = surface->h;
            SDL_FreeSurface(surface);
            if (image.texture) {
                SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(image.texture, SDL_ScaleModeLinear);
            }
        } else {
            log_warning(std::string("Renderer: text not rendered: ") + TTF_GetError());
        }
    }
    // Failures are remembered too, so broken text is not rendered again every frame.
    std::size_t cost = image.texture ? static_cast<std::size_t>(image.width) * image.height * 4 : 0;
    // A failure costs no bytes but takes up an entry, so it too ages out and may be tried again
    // later.
    m_entries.push_front(Entry { m_key, image });
    m_index.emplace(m_key, m_entries.begin());
    m_bytes += cost;
    evict_to_fit();
    return image.texture ? &m_entries.front().image : nullptr;
}

void TextCache::evict_to_fit()
{
    // The newest entry stays even when it alone is over the budget: it is being drawn now.
    while (m_entries.size() > 1 && (m_entries.size() > m_max_entries || m_bytes > m_max_bytes)) {
        Entry& last = m_entries.back();
        if (last.image.texture) {
            // Must match the cost added in get(), or m_bytes drifts: a 200 by 50 image counts
            // 40000 bytes both times.
            m_bytes -= static_cast<std::size_t>(last.image.width) * last.image.height * 4;
            SDL_DestroyTexture(last.image.texture);
        }
        // Comes before pop_back(), which destroys the key that `last` refers to.
        m_index.erase(last.key);
        m_entries.pop_back();
    }
}

}
