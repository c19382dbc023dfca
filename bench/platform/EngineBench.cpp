// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a frame costs the UI thread on the scenes the app builds (a grid of picture cells under a
// scroll view with a trigger zone over it), and what the small writes of the data folder cost
// (a favourites list, one key of the store): both happen on the UI thread.
#include "platform/engine/Engine.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TriggerArea.h"
#include "platform/json/Writer.h"
#include "platform/store/Files.h"
#include "platform/store/PrefsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace lumora;
using namespace lumora::engine;

// A home grid: N cells in three columns inside a scroll view, each with a hit area and an image
// view, and a trigger zone over the viewport.
void build_grid(Scene& scene, int cells)
{
    Object& section = scene.root().add_child("Home");
    section.add_child("TetikleyiciObje").add<TriggerArea>();
    Object& viewport = section.add_child("HomeScroll");
    auto& scroll = viewport.add<ScrollView>();
    Object& content = viewport.add_child("HomeResimKonum");
    content.layout = RectSpec::top_band(0);
    auto& grid = content.add<GridContainer>();
    grid.columns = 3;
    scroll.content = &content;
    for (int i = 0; i < cells; ++i) {
        Object& cell = content.add_child(std::to_string(i + 1));
        cell.add<HitArea>();
        cell.add<ImageView>();
    }
}

void FrameOfAGridScene(benchmark::State& state)
{
    int const cells = static_cast<int>(state.range(0));
    Engine engine;
    engine.scenes().register_scene("Grid", [cells](Scene& s) { build_grid(s, cells); });
    engine.start("Grid");
    engine.step(1.0 / 60);
    for (auto _ : state)
        engine.step(1.0 / 60);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrameOfAGridScene)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A folder of its own, removed at the end.
struct Scratch {
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("lumora-bench-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(folder); }
    ~Scratch() { std::filesystem::remove_all(folder); }
};

void WriteFavouritesFile(benchmark::State& state)
{
    Scratch scratch;
    json::Writer writer;
    writer.begin_array();
    for (int i = 0; i < state.range(0); ++i)
        writer.integer(1000 + i);
    writer.end_array();
    std::string const text = writer.take();
    for (auto _ : state) {
        auto written = store::write_file_atomic(scratch.folder / "Favori.json", text);
        benchmark::DoNotOptimize(written.ok());
    }
}
BENCHMARK(WriteFavouritesFile)->Arg(100)->Unit(benchmark::kMicrosecond);

void SetOneStoreKey(benchmark::State& state)
{
    Scratch scratch;
    store::PrefsStore prefs(scratch.folder / "prefs.json");
    prefs.set_int("OrjinalVeri", 1);
    prefs.set_int("SesDurum", 0);
    float activity = 0;
    for (auto _ : state)
        prefs.set_float("ToplamIlerleme", activity += 1);
}
BENCHMARK(SetOneStoreKey)->Unit(benchmark::kMicrosecond);

}
