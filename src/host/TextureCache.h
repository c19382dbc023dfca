// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace lumora::host {

// The renderer's copies of the app's textures, uploaded once per texture and keyed by its id. Each
// entry watches its texture through a weak pointer: once the last image view lets the texture go,
// sweep() frees the uploaded copy, so the renderer never keeps pixels the app has dropped.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : m_renderer(renderer) { }
    ~TextureCache();
    TextureCache(TextureCache const&) = delete;
    TextureCache& operator=(TextureCache const&) = delete;

    struct Uploaded {
        SDL_Texture* texture = nullptr; // nullptr when SDL refused it
        bool opaque = false;            // every pixel fully opaque: drawn without blending
    };
    // The uploaded copy of `texture`, uploading it on first use.
    Uploaded get(gfx::TextureRef const& texture);
    // Frees the copies of textures that are gone.
    void sweep();
    void clear();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<gfx::Texture const> source;
        Uploaded uploaded;
    };
    SDL_Renderer* m_renderer = nullptr;
    std::unordered_map<std::uint64_t, Entry> m_entries;
};

}
