// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"
#include "platform/services/wallpaper/Monitor.h"
#include "protocol/Layout.h"
#include "protocol/SizedPicture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

using protocol::PixelSize;

// The picture one screen gets: the server's picture at the screen's pixels, or, where the server has
// none, the set's picture, with a note that it is shown larger than it is.
struct ScreenPicture {
    gfx::TextureRef texture;
    std::string address; // what was fetched (pinned while it is the wallpaper); "" for the viewer's own
    std::string note;    // "" or "the picture is shown larger than it is (...)"
};

// The rules of fetching a picture for the screen it is for, apart from any scene: which monitor a
// window is on, the server's picture at that monitor's pixels, and when to take the set's own picture
// instead (a server without the sized route, or a collection without originals). Nothing here
// fetches; the app's actions and the command line ask and then fetch.
class ScreenPictures {
public:
    // The monitor that holds `point` (in the desktop's layout units). Where monitors of different
    // scales are laid out in logical units their boxes in pixels may reach over a neighbour, so of the
    // monitors whose box holds the point the one whose corner is nearest to it wins. None when no
    // monitor holds it.
    static std::optional<services::Monitor> monitor_at(std::vector<services::Monitor> const& monitors, int x, int y);

    // The largest size of the shape `aspect` (width / height) inside the box, at least 1 x 1.
    static PixelSize fitted(PixelSize box, double aspect);

    // The server's picture of `id` cut to the shape of `size` and scaled down to it, joined to the
    // server address; "" for a size the server would refuse (the set's picture is taken then).
    static std::string sized_address(std::string_view server, std::string_view collection, PixelSize size,
                                     std::int32_t id);
    // The original of `id` as it was imported, joined to the server address.
    static std::string original_address(std::string_view server, std::string_view collection, std::int32_t id);

    static bool empty(PixelSize size) { return size.width <= 0 || size.height <= 0; }

    // Plain words for the notice when the picture that was had holds fewer pixels than the screen:
    // "the picture is shown larger than it is (2560x1440 from 720x405)", where the second size is the
    // part of the picture the screen shows; "" when it holds enough.
    static std::string enlarged_note(PixelSize screen, int picture_width, int picture_height);
};

}
