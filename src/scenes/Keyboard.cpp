// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The keyboard over a main scene: the desktop's keys and the focus ring, drawn over everything.
#include "app/GameManager.h"
#include "app/KeyCommands.h"
#include "browse/TileWindow.h"
#include "platform/engine/FocusRing.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/ReadableName.h"
#include "platform/engine/Scene.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

// Controls whose caption is a sign, or that have none: what the ring and the tree dump call them.
void name_controls(Scene& scene)
{
    struct Named {
        char const* object;
        char const* readable;
    } const names[] = {
        { "OtherAppsButton", "More" },
        { "ddButton", "Suggestions" },
        { "blockerButton", "Close the suggestions" },
        { "KeyboardButton", "On-screen keyboard" },
        { "SearchCancelButton", "Clear the search" },
        { "GeriButton", "Back" },
        { "begeniButton", "Like" },
        { "WallpaperCloseButton", "Close" },
        { "KapatSorCloseButton", "Close" },
        { "ONSesButton", "Sound on" },
        { "OFFSesButton", "Sound off" },
        { "OthersLinkButton", "More apps from the maker" },
    };
    for (Named const& n : names) {
        for (Object* o : scene.objects()) {
            if (o->name == n.object && !o->get<ReadableName>())
                o->add<ReadableName>().text = n.readable;
        }
    }
}

}

void build_keyboard(MainSceneParts& parts)
{
    name_controls(parts.scene);
    constexpr float edge = 3;
    // Last under the canvas, so the ring is drawn over every panel; it takes no taps.
    Object& holder = box(parts.canvas, "Keyboard", RectSpec::fill());
    Object& frame = box(holder, "FocusRing", RectSpec::box({ 0, 0 }, 0, 0));
    RectSpec const edges[] = {
        { { 0, 1 }, { 1, 1 }, { 0, -edge }, { 0, 0 } },
        { { 0, 0 }, { 1, 0 }, { 0, 0 }, { 0, edge } },
        { { 0, 0 }, { 0, 1 }, { 0, 0 }, { edge, 0 } },
        { { 1, 0 }, { 1, 1 }, { -edge, 0 }, { 0, 0 } },
    };
    for (RectSpec const& rect : edges)
        panel(frame, "FocusEdge", rect, theme::accent).get<ImageView>()->blocks_taps = false;
    // The control's readable name, just above the ring.
    Object& tag = panel(frame, "FocusTag", RectSpec { { 0, 1 }, { 0, 1 }, { 0, 2 }, { 200, 24 } }, theme::accent);
    tag.get<ImageView>()->blocks_taps = false;
    tag.get<ImageView>()->corner_radius = 4;
    auto& name
        = label(tag, "FocusName", RectSpec::fill(6, 0, 6, 0), "", theme::small_size, Align::Start, theme::on_accent);
    frame.hide();

    auto& ring = holder.add<FocusRing>();
    ring.frame = &frame;
    ring.name_label = &name;
    auto& keys = holder.add<KeyCommands>();
    keys.manager = &parts.manager;
    keys.ring = &ring;
    // The home grid keeps the cell with the ring while the ring is on it, in view or not.
    if (parts.manager.HomeWindow)
        parts.manager.HomeWindow->ring = &ring;
}

}
