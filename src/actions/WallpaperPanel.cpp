// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "actions/WallpaperPanel.h"

#include "actions/CropView.h"
#include "actions/EachMonitorChoice.h"
#include "app/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/wallpaper/WallpaperService.h"

namespace lumora {

// Prepares the wallpaper choice panel and then shows it. Opening refreshes the crop view and the
// monitor choice where the hub has them, marks the choices the wallpaper service refuses, and
// clears old notices before the panel appears. The marking is worked out again at each opening
// from captions remembered the first time, so a choice that becomes possible gets its own text and
// size back.
WallpaperPanel* WallpaperPanel::of(GameManager const& manager) { return manager.object().get<WallpaperPanel>(); }

void WallpaperPanel::open()
{
    GameManager* m = manager.get();
    if (!m || !m->wallpaperUI)
        return;
    if (CropView* crop = CropView::of(*m)) {
        crop->cut();
        crop->fetch_for_screen();
    }
    if (EachMonitorChoice* each = EachMonitorChoice::of(*m))
        each->ask_for_monitors();
    // Done before the panel is shown, so it appears with its buttons already marked.
    mark_what_the_desktop_cannot_do();
    // The notices of what the last choice did sit where the panel's buttons are: a tap meant for a
    // button would take a notice away instead.
    if (auto* notices = engine().find_service<services::NoticeBoard>())
        notices->put_away();
    m->wallpaperUI->show();
}

void WallpaperPanel::mark_what_the_desktop_cannot_do()
{
    auto* wallpaper = engine().find_service<services::WallpaperService>();
    GameManager* m = manager.get();
    if (!wallpaper || !m || !m->wallpaperUI)
        return;
    struct Choice {
        char const* name;
        services::WallpaperTarget target;
        bool chooser;
    };
    // The third and fourth entries share a target, so the chooser flag is what tells them apart
    // when the service is asked.
    for (Choice c : { Choice { "HomeScreenButton", services::WallpaperTarget::System, false },
                      Choice { "LockScreenButton", services::WallpaperTarget::Lock, false },
                      Choice { "BothScreensButton", services::WallpaperTarget::Unspecified, false },
                      Choice { "ChooserButton", services::WallpaperTarget::Unspecified, true } }) {
        engine::Object* object = scene().find_any(c.name);
        auto* button = object ? object->get<engine::Button>() : nullptr;
        engine::Object* caption_object = object ? object->first_child() : nullptr;
        auto* caption = caption_object ? caption_object->get<engine::TextLabel>() : nullptr;
        // A choice without its button or its caption is passed over, and the others are still
        // marked.
        if (!button || !caption)
            continue;
        // try_emplace stores the caption only the first time; later calls return that entry even
        // when the label already carries a reason. Otherwise a second opening would add the reason
        // twice and shrink the text again: a size of 20 becomes 15 each time, never 11.25.
        Caption const& own = m_captions.try_emplace(c.name, Caption { caption->text, caption->size }).first->second;
        std::string const why = wallpaper->why_not(c.target, c.chooser);
        button->usable = why.empty();
        caption->text = why.empty() ? own.text : own.text + ": " + why;
        // The reason makes the caption long: it is set smaller to fit the button.
        caption->size = why.empty() ? own.size : own.size * 0.75f;
    }
}

}
