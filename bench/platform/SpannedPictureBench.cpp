// The cost of a GNOME per-monitor set on the UI thread: composing the one spanning image and
// encoding it as PNG, for common layouts. Pictures are noisy (like photos), not flat colours,
// so the encoder does real work.
#include "platform/gfx/Codec.h"
#include "platform/services/wallpaper/SpannedPicture.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using lumora::services::Monitor;
using lumora::services::SpannedPicture;

lumora::gfx::Image noisy(int width, int height, unsigned seed)
{
    lumora::gfx::Image image = lumora::gfx::Image::filled(width, height, 0, 0, 0);
    std::minstd_rand random(seed);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        auto v = static_cast<std::uint8_t>(random());
        image.rgba[i] = v;
        image.rgba[i + 1] = static_cast<std::uint8_t>(v / 2 + (i / 4) % 97);
        image.rgba[i + 2] = static_cast<std::uint8_t>(255 - v);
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
    unsigned seed = 1;
    for (auto const& m : monitors)
        parts.push_back({ m, noisy(m.width, m.height, seed++) });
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
        auto png = lumora::gfx::encode_png(*canvas);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_ComposeAndEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}
