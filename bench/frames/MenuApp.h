#pragma once

// The app on its "Menu" scene with a catalog of N pictures in memory, on a folder of its own, drawn
// by the headless (software) renderer. The catalog server is an address on 127.0.0.1 where nothing
// listens; no picture is fetched, so every tile shows the loading picture.
#include "app/AppPlatform.h"
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "host/SdlRenderer.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "scenes/Scenes.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace lumora::bench {

struct MenuApp {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("lumora-bench-menu-" + std::to_string(::getpid()));
    std::unique_ptr<AppPlatform> platform;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<host::SdlRenderer> renderer;
    GameManager* manager = nullptr;

    explicit MenuApp(int pictures, bool draw)
    {
        Settings settings;
        settings.server = "http://127.0.0.1:9/";
        settings.data_dir = (folder / "data").string();
        settings.cache_dir = (folder / "cache").string();
        settings.locale = "en-US";
        platform = std::make_unique<AppPlatform>(settings, LUMORA_ASSETS_DIR);
        engine = std::make_unique<engine::Engine>();
        platform->install(*engine);
        scenes::register_scenes(*engine);
        Log::instance().set_echo(false);
        if (draw) {
            auto made = host::SdlRenderer::create_headless(540, 960);
            if (made) {
                renderer = std::move(*made);
                engine->set_renderer(renderer.get());
            }
        }
        engine->set_redraw(engine::Redraw::Always);
        engine->start("Menu");
        step();
        engine::Object* hub = engine->scene()->find_any("GameManager");
        manager = hub->get<GameManager>();
        // The catalog request fails at once (nothing listens); the catalog is then put in by hand.
        while (hub->get<VeritabaniManager>()->routine_running("SiteVeriGelsin")) {
            engine->wait_for_io(std::chrono::milliseconds(10));
            step();
        }
        for (int id = 1; id <= pictures; ++id)
            manager->Orjinaldata.emplace_back(id, "", "", id % 50, "Sea", "Night", "Blue");
        manager->sayim = pictures;
    }
    ~MenuApp()
    {
        if (engine)
            engine->set_renderer(nullptr);
        engine.reset();
        renderer.reset();
        platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void step() { engine->step(1.0 / 60); }
};

}
