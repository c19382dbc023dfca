// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a section change costs the UI thread in the frame it happens, on the real "Menu" scene:
// the home grid rebuilt with every picture (the window's tiles back to the pool, the list sorted,
// the cells of the rows in view taken and given their tiles), and a new random selection (half the
// catalog drawn) filled into its pool of 30 cells; at 120 to 100,000 pictures.
// The catalog server is an address on 127.0.0.1 where nothing listens; no picture is fetched.
#include "usecases/AppPlatform.h"
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "scenes/Scenes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace lumora;

// The app on its "Menu" scene with a catalog of N pictures in memory, on a folder of its own.
struct App {
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("lumora-bench-app-" + std::to_string(::getpid()));
    std::unique_ptr<AppPlatform> platform;
    std::unique_ptr<engine::Engine> engine;
    GameManager* manager = nullptr;

    explicit App(int pictures)
    {
        Settings settings;
        settings.server = "http://127.0.0.1:9/";
        settings.data_dir = (folder / "data").string();
        settings.cache_dir = (folder / "cache").string();
        settings.locale = "en-US";
        platform = std::make_unique<AppPlatform>(settings);
        engine = std::make_unique<engine::Engine>();
        platform->install(*engine);
        scenes::register_scenes(*engine);
        Log::instance().set_echo(false);
        engine->start("Menu");
        engine->step(1.0 / 60);
        engine::Object* hub = engine->scene()->find_any("GameManager");
        manager = hub->get<GameManager>();
        // The catalog request fails at once (nothing listens); the catalog is then put in by hand.
        while (hub->get<VeritabaniManager>()->routine_running("SiteVeriGelsin")) {
            engine->wait_for_io(std::chrono::milliseconds(10));
            engine->step(1.0 / 60);
        }
        for (int id = 1; id <= pictures; ++id)
            manager->Orjinaldata.emplace_back(id, "", "", id % 50, "Sea", "Night", "Blue");
        manager->sayim = pictures;
    }
    ~App()
    {
        engine.reset();
        platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The end of the frame: removed tiles go, new ones start.
    void next_frame() { engine->step(1.0 / 60); }
};

void RebuildHomeGrid(benchmark::State& state)
{
    App app(static_cast<int>(state.range(0)));
    app.manager->ListeKonturol("Hepsi"); // the pool grows to the catalog once
    app.next_frame();
    for (auto _ : state) {
        app.manager->ListeKonturol("Hepsi");
        state.PauseTiming();
        app.next_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RebuildHomeGrid)->Arg(120)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void DrawRandomSelection(benchmark::State& state)
{
    App app(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        app.manager->ButtonRasgeleResimleriVer();
        state.PauseTiming();
        app.next_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DrawRandomSelection)->Arg(120)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}
