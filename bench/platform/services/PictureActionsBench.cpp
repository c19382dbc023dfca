// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a picture action costs the frame it runs in, for a full-size phone picture (1080 x 1920):
// the readable copy through a render target (with its mip chain), the PNG and JPEG encodings the
// gallery and the wallpaper file need, and the crop view's centre cut.
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/gfx/Texture2D.h"

#include <benchmark/benchmark.h>

namespace {

using namespace lumora::gfx;

Image photo(int width, int height)
{
    Image image = Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 7 + y) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 3) & 0xFF);
            p[2] = static_cast<std::uint8_t>(((x ^ y) * 5) & 0xFF);
        }
    return image;
}

TextureRef const& full_size()
{
    static TextureRef texture = make_texture(photo(1080, 1920), false);
    return texture;
}

void ReadableCopyWithMipChain(benchmark::State& state)
{
    RenderTargets targets;
    for (auto _ : state) {
        RenderTexture* temporary
            = targets.get_temporary(1080, 1920, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Linear);
        targets.blit(*full_size(), *temporary);
        targets.set_active(temporary);
        Texture2D copy(1080, 1920, true);
        if (!copy.read_pixels(targets, 0, 0, 1080, 1920, 0, 0))
            state.SkipWithError("read_pixels failed");
        copy.apply();
        targets.set_active(nullptr);
        targets.release_temporary(temporary);
        benchmark::DoNotOptimize(copy.texture());
    }
}
BENCHMARK(ReadableCopyWithMipChain)->Unit(benchmark::kMillisecond);

void EncodePng(benchmark::State& state)
{
    Image const& pixels = full_size()->renderer_pixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_png(pixels));
}
BENCHMARK(EncodePng)->Unit(benchmark::kMillisecond);

void EncodeJpeg92(benchmark::State& state)
{
    Image const& pixels = full_size()->renderer_pixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_jpeg(pixels, 92));
}
BENCHMARK(EncodeJpeg92)->Unit(benchmark::kMillisecond);

void CropToScreen(benchmark::State& state)
{
    Image const& pixels = full_size()->renderer_pixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(crop_to_aspect(pixels, 1920.0 / 1080));
}
BENCHMARK(CropToScreen)->Unit(benchmark::kMillisecond);

}
