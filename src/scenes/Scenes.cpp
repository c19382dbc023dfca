// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/Scenes.h"

#include "app/StartClose.h"
#include "platform/engine/Engine.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

// The canvas fills the root and carries both the centred title and the StartClose component; no
// code here switches scenes.
void build_start_scene(Scene& scene)
{
    Object& canvas = panel(scene.root(), "Canvas", RectSpec::fill(), theme::background);
    label(canvas, "Splash", RectSpec::box({ 0.5f, 0.5f }, 400, 60), "Lumora", 40, Align::Center);
    canvas.add<StartClose>();
}

}

void register_scenes(Engine& engine)
{
    engine.scenes().register_scene("Start", build_start_scene);
    // Both main scenes share one builder, so edits to it reach both; the lambda fixes its flag,
    // true for portrait and false for landscape.
    engine.scenes().register_scene("Menu", [](Scene& s) { build_main_scene(s, true); });
    engine.scenes().register_scene("Yatay", [](Scene& s) { build_main_scene(s, false); });
}

}
