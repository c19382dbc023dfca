// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/TextLabel.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace lumora::host {

class FontSet;

// A rendered piece of text: white glyphs on transparent pixels, tinted when drawn.
struct TextImage {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Rendered text by (text, pixel size, face, wrap width, alignment), least recently used first out,
// bounded in entries and in pixel bytes. Text is rendered white once and tinted by the colour at
// draw time, so a colour change (a fade, a dimmed button) costs nothing.
class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t max_entries = 512, std::size_t max_bytes = 64u << 20);
    ~TextCache();
    TextCache(TextCache const&) = delete;
    TextCache& operator=(TextCache const&) = delete;

    // wrap_pixels 0: one line per line break of the text. nullptr for empty text or a failure.
    TextImage const* get(std::string_view text, int pixels, bool bold, bool italic, int wrap_pixels,
                         engine::Align align);
    void clear();
    std::size_t size() const { return m_entries.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        TextImage image;
    };
    void evict_to_fit();

    SDL_Renderer* m_renderer = nullptr;
    FontSet* m_fonts = nullptr;
    std::size_t m_max_entries;
    std::size_t m_max_bytes;
    std::size_t m_bytes = 0;
    std::list<Entry> m_entries; // most recently used at the front
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    std::string m_key; // reused for lookups
};

}
