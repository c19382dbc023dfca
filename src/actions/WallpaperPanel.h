// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <map>
#include <string>

namespace lumora {

class GameManager;

// Opening the wallpaper choice panel (the hub's `wallpaperUI`, from the viewer's WallpaperButton):
// the crop view cut from the open picture and then fetched for the screen, the "Each monitor"
// choice asked for, and the choices the desktop cannot do shown unusable, with the reason on them.
// It sits beside the hub on the hub's object and keeps each choice's own caption.
class WallpaperPanel final : public engine::Component {
public:
    std::string_view class_name() const override { return "WallpaperPanel"; }

    engine::Handle<GameManager> manager;

    // The panel of the hub's scene, if it has one.
    static WallpaperPanel* of(GameManager const& manager);

    void open();
    // Each choice the desktop cannot do is made unusable, its caption followed by the reason.
    void mark_what_the_desktop_cannot_do();

private:
    struct Caption {
        std::string text;
        float size = 0;
    };
    // Each choice's own caption, as the scene made it, by the choice's button name.
    std::map<std::string, Caption> m_captions;
};

}
