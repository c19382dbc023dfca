// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/ScreenPictures.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumora {

namespace engine {
class Engine;
}
namespace net {
class WebRequest;
}

// The screen a picture is for, as the wallpaper actions and the crop view ask for it.

// The pixels of the monitor the window is on: answered now or later.
std::shared_ptr<std::optional<PixelSize>> ask_screen_pixels(engine::Engine& engine);

// The server's picture of `id` at `size`; none without a client.
std::shared_ptr<net::WebRequest> fetch_for_screen(engine::Engine& engine, std::string const& collection,
                                                  std::int32_t id, PixelSize size);

// The sized picture when it came, else `open`, with the note when it is shown larger than it is.
ScreenPicture take_screen_picture(std::shared_ptr<net::WebRequest> const& sized, gfx::TextureRef const& open,
                                  PixelSize screen);

}
