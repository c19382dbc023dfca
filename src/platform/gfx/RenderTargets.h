// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/RenderTexture.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAccess.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace lumora::gfx {

// The render targets of the app: a pool of temporary targets and the one that is active (where
// pixels are read from). No target active means the screen, whose pixels belong to the window's
// renderer and cannot be read here. Released targets are kept for reuse, a few at most, and
// cleared when taken again.
class RenderTargets {
public:
    static constexpr std::size_t max_spare = 4;

    RenderTargets() = default;
    RenderTargets(RenderTargets const&) = delete;
    RenderTargets& operator=(RenderTargets const&) = delete;

    RenderTexture* get_temporary(int width, int height, int depth_bits = 0,
                                 RenderTextureFormat format = RenderTextureFormat::Default,
                                 RenderTextureReadWrite read_write = RenderTextureReadWrite::Default);
    // Gives a temporary target back; if it was the active one, the screen becomes active.
    void release_temporary(RenderTexture* target);

    RenderTexture* active() const { return m_active; }
    void set_active(RenderTexture* target);

    // Draws the whole texture into the whole target (scaled when the sizes differ). Works for
    // readable and not readable textures alike: drawing is the renderer's business.
    void blit(Texture const& source, RenderTexture& target) const;

    // The pixels of any texture, read back through a temporary target; the active target is the
    // same afterwards.
    Result<Image, TextureError> read_back(Texture const& source);

    std::size_t in_use() const { return m_in_use.size(); }
    std::size_t spare() const { return m_spare.size(); }

private:
    std::vector<std::unique_ptr<RenderTexture>> m_in_use;
    std::vector<std::unique_ptr<RenderTexture>> m_spare;
    RenderTexture* m_active = nullptr;
};

}
