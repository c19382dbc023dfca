// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/gfx/Texture.h"

#include <memory>
#include <optional>
#include <string>

namespace lumora {

class GameManager;

// What the wallpaper panel's crop view (the hub's `KripilanResim`) shows: the picture of the open
// identifier at the pixels of the monitor the window is on, or, until it comes or where the server
// has none, the open picture cut at its centre to that monitor's shape. It sits beside the hub on
// the hub's object and keeps what the view was made from; the hub keeps the view.
class CropView final : public engine::Component {
public:
    std::string_view class_name() const override { return "CropView"; }

    engine::Handle<GameManager> manager;

    // The crop view of the hub's scene, if it has one.
    static CropView* of(GameManager const& manager);

    // Cuts the view from what the viewer shows now, to the shape of the user's screen (or `aspect`).
    void cut(std::optional<float> aspect = std::nullopt);
    // Cuts it again when the viewer shows a better picture than the one it was cut from (the
    // full size arrived since), unless it holds the screen's own picture.
    void cut_again_if_older();
    // Starts "CropViewForScreen": the picture at the pixels of the monitor the window is on.
    void fetch_for_screen();
    // Said when the view is set: it holds fewer pixels than the screen ("" when it does not).
    std::string const& note() const { return m_note; }

private:
    engine::Routine for_screen();

    // The viewer's picture the view was cut from (the thumbnail until the full size arrives).
    std::weak_ptr<gfx::Texture const> m_source;
    // The view holds the picture at the screen's pixels, not a cut of the viewer's.
    bool m_at_screen = false;
    std::string m_note;
};

}
