// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"

#include <string>

namespace lumora {

class GameManager;
namespace engine {
class Engine;
class ImageView;
}

// The steps the picture actions share, whichever component runs them.

// The picture an action takes from a view: none while the view shows nothing or the loading
// picture, with a notice that starts with `refused` and says why.
gfx::TextureRef action_picture(GameManager const& manager, engine::ImageView const* view, std::string const& refused);

// A gallery file's name: a random 1 to 99,999 in decimal, then `ending` (".png", ".jpg").
std::string gallery_file_name(engine::Engine& engine, std::string const& ending);

// Asks for the permission to save pictures that the wallpaper actions need and logs the answer;
// when it is not granted a notice says why nothing happens.
bool storage_permission_granted(engine::Engine& engine);

// "The picture is shown larger than it is (...)" as a notice and a log line; nothing for "".
void show_enlarged_notice(engine::Engine& engine, std::string const& note);

}
