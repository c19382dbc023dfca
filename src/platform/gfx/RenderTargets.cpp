// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/RenderTargets.h"

#include "platform/core/Verify.h"
#include "platform/gfx/ImageOps.h"

#include <algorithm>

namespace lumora::gfx {

// Hands out off-screen targets from a pool and copies textures into them. A target moves from the
// spare list to the in-use list when taken and back when released, and is reused when size, depth,
// format and read-write mode all match. The active pointer refers to an in-use target or is null,
// which releasing a target has to preserve. Reading a texture back chains these steps: take a
// target, blit into it, copy its pixels, release it.
RenderTexture* RenderTargets::get_temporary(int width, int height, int depth_bits, RenderTextureFormat format,
                                            RenderTextureReadWrite read_write)
{
    // Clamping comes before the search, so a 0x0 request can match a spare 1x1 target.
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto same = [&](std::unique_ptr<RenderTexture> const& t) {
        return t->width() == width && t->height() == height && t->depth_bits() == depth_bits && t->format() == format
            && t->read_write() == read_write;
    };
    auto found = std::find_if(m_spare.begin(), m_spare.end(), same);
    std::unique_ptr<RenderTexture> target;
    if (found != m_spare.end()) {
        target = std::move(*found);
        m_spare.erase(found);
        // A reused target still holds its last user's pixels, and blit() leaves them untouched
        // when the source is empty.
        std::fill(target->colour().rgba.begin(), target->colour().rgba.end(), 0);
    } else {
        target = std::make_unique<RenderTexture>(width, height, depth_bits, format, read_write);
    }
    m_in_use.push_back(std::move(target));
    return m_in_use.back().get();
}

void RenderTargets::release_temporary(RenderTexture* target)
{
    auto found = std::find_if(m_in_use.begin(), m_in_use.end(), [&](auto const& t) { return t.get() == target; });
    LUMORA_VERIFY(found != m_in_use.end(),
                  "release_temporary of a target that get_temporary did not hand out: release each target once");
    if (m_active == target)
        m_active = nullptr;
    // Ownership is moved out first, since erasing the entry while it still owned the target would
    // destroy it.
    std::unique_ptr<RenderTexture> released = std::move(*found);
    m_in_use.erase(found);
    // Releases append at the back, so the front is the spare that has waited longest.
    if (m_spare.size() == max_spare)
        m_spare.erase(m_spare.begin());
    m_spare.push_back(std::move(released));
}

void RenderTargets::set_active(RenderTexture* target)
{
    LUMORA_VERIFY(
        !target || std::any_of(m_in_use.begin(), m_in_use.end(), [&](auto const& t) { return t.get() == target; }),
        "set_active with a target that is not in use: get it with get_temporary first");
    m_active = target;
}

void RenderTargets::blit(Texture const& source, RenderTexture& target) const
{
    Image const& pixels = source.renderer_pixels();
    if (pixels.empty())
        return;
    if (pixels.width == target.width() && pixels.height == target.height())
        target.colour().rgba = pixels.rgba;
    else
        target.colour() = resize(pixels, target.width(), target.height());
}

Result<Image, TextureError> RenderTargets::read_back(Texture const& source)
{
    // Checked here because get_temporary() would clamp a zero size to 1 and an empty texture would
    // come back as one blank pixel.
    if (source.width() <= 0 || source.height() <= 0)
        return TextureError::Empty;
    RenderTexture* target = get_temporary(source.width(), source.height(), 0, RenderTextureFormat::Default,
                                          RenderTextureReadWrite::Linear);
    blit(source, *target);
    Image copy = target->colour();
    release_temporary(target);
    return copy;
}

}
