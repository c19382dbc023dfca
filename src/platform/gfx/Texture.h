// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace lumora::gfx {

// A texture: pixels that image views show. Textures are shared, counted handles (TextureRef):
// each view that shows one holds it, and the pixels go when the last holder lets go.
// A texture created not readable keeps its pixels only for the renderer; reading them directly
// is refused (read through a render target instead).
class Texture {
public:
    explicit Texture(Image image, bool readable = true, std::string label = {})
        : m_image(std::move(image))
        , m_readable(readable)
        , m_label(std::move(label))
        , m_id(next_id())
    {
    }

    int width() const { return m_image.width; }
    int height() const { return m_image.height; }
    bool readable() const { return m_readable; }
    std::string const& label() const { return m_label; }

    // A process-unique number; renderers key their uploaded copies by it.
    std::uint64_t id() const { return m_id; }

    // The pixels for code that may read them; nullptr when the texture is not readable.
    Image const* pixels() const { return m_readable ? &m_image : nullptr; }

    // The pixels for the renderer and render targets, readable or not.
    Image const& renderer_pixels() const { return m_image; }

    // Live textures, for tests and benchmarks that check what memory holds.
    static long alive() { return s_alive.load(); }

    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;
    ~Texture() { --s_alive; }

private:
    static std::uint64_t next_id()
    {
        static std::atomic<std::uint64_t> counter { 0 };
        ++s_alive;
        return ++counter;
    }

    Image m_image;
    bool m_readable = true;
    std::string m_label;
    std::uint64_t m_id = 0;
    static inline std::atomic<long> s_alive { 0 };
};

using TextureRef = std::shared_ptr<Texture const>;

inline TextureRef make_texture(Image image, bool readable = true, std::string label = {})
{
    return std::make_shared<Texture const>(std::move(image), readable, std::move(label));
}

}
