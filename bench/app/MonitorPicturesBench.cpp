// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What cutting the pictures for each monitor costs the UI thread (the action cuts one monitor a
// frame): the centre cut and the sizing of every monitor's picture. A landscape and a portrait
// 1440p monitor from the sample collection's pictures (720x1280, 1280x800: enlarged); two 4K
// monitors from large pictures as the web client decodes them for the monitors (already covering
// them: a cut only); and the same from pictures decoded at a larger size (made smaller).
#include "usecases/MonitorPictures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace lumora;
using protocol::Layout;

void cut(benchmark::State& state, std::vector<services::Monitor> const& monitors, gfx::Image const& phone,
         gfx::Image const& tablet)
{
    for (auto _ : state) {
        MonitorPictures plan(monitors);
        plan.add(Layout::Phone, phone);
        plan.add(Layout::Tablet, tablet);
        auto cuts = plan.cut();
        benchmark::DoNotOptimize(cuts);
    }
}

void BM_SamplePicturesOnTwo1440pMonitors(benchmark::State& state)
{
    cut(state, { { "DP-1", 0, 0, 2560, 1440 }, { "DP-2", 2560, 0, 1440, 2560 } },
        gfx::Image::filled(720, 1280, 200, 60, 60), gfx::Image::filled(1280, 800, 40, 60, 200));
}
BENCHMARK(BM_SamplePicturesOnTwo1440pMonitors)->Unit(benchmark::kMillisecond);

void BM_DecodedPicturesOnTwo4kMonitors(benchmark::State& state)
{
    cut(state, { { "DP-1", 0, 0, 3840, 2160 }, { "DP-2", 3840, 0, 2160, 3840 } },
        gfx::Image::filled(2160, 3840, 200, 60, 60), gfx::Image::filled(3840, 2400, 40, 60, 200));
}
BENCHMARK(BM_DecodedPicturesOnTwo4kMonitors)->Unit(benchmark::kMillisecond);

void BM_LargePicturesOnTwo4kMonitors(benchmark::State& state)
{
    cut(state, { { "DP-1", 0, 0, 3840, 2160 }, { "DP-2", 3840, 0, 2160, 3840 } },
        gfx::Image::filled(2400, 4266, 200, 60, 60), gfx::Image::filled(5120, 3200, 40, 60, 200));
}
BENCHMARK(BM_LargePicturesOnTwo4kMonitors)->Unit(benchmark::kMillisecond);

}
