// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The cost of a GNOME per-monitor set on the UI thread: composing the one spanning image and
// encoding it as PNG, for common layouts. Pictures are gradients with grain, not flat colours,
// so the encoder does real work.
#include "platform/gfx/Codec.h"
#include "platform/services/wallpaper/SpannedPicture.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using lumora::services::Monitor;
using lumora::services::SpannedPicture;

// Smooth gradients with a little grain, as a photo has.
lumora::gfx::Image photo_like(int width, int height, unsigned seed)
{
    lumora::gfx::Image image = lumora::gfx::Image::filled(width, height, 0, 0, 0);
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            auto grain = static_cast<int>(random() % 8);
            p[0] = static_cast<std::uint8_t>((x * 255 / width + grain) & 255);
            p[1] = static_cast<std::uint8_t>((y * 255 / height + grain) & 255);
            p[2] = static_cast<std::uint8_t>(((x + y) * 127 / (width + height) + 64 + grain) & 255);
        }
    }
    return image;
}

std::vector<SpannedPicture::Part> layout(int which)
{
    std::vector<Monitor> monitors;
    if (which == 0) // a landscape 1440p beside a portrait 1080p
        monitors = { { "DP-1", 0, 0, 2560, 1440 }, { "HDMI-1", 2560, 0, 1080, 1920 } };
    else // three 4K side by side
        monitors = { { "DP-1", 0, 0, 3840, 2160 }, { "DP-2", 3840, 0, 3840, 2160 }, { "DP-3", 7680, 0, 3840, 2160 } };
    std::vector<SpannedPicture::Part> parts;
    parts.reserve(monitors.size());
    unsigned seed = 1;
    for (auto const& m : monitors)
        parts.push_back({ m, photo_like(m.width, m.height, seed++) });
    return parts;
}

void BM_Compose(benchmark::State& state)
{
    auto parts = layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto canvas = SpannedPicture::compose(parts);
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(BM_Compose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ComposeAndEncode(benchmark::State& state)
{
    auto parts = layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto canvas = SpannedPicture::compose(parts);
        auto png = lumora::gfx::encode_png(
            canvas->image, state.range(1) ? lumora::gfx::PngEffort::Fast : lumora::gfx::PngEffort::Small);
        state.counters["MB"] = png ? double(png->size()) / 1e6 : 0;
        benchmark::DoNotOptimize(png);
    }
}
// Second argument: 0 the smallest file, 1 libpng's speed-first mode.
BENCHMARK(BM_ComposeAndEncode)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->Iterations(2);

}
