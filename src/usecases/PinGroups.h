// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/wallpaper/WallpaperTarget.h"
#include "protocol/Layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace store {
class DiskCache;
}

// The groups of pictures the disk cache keeps whatever else it has to let go: the wallpapers that
// are set (so they can be shown and set again without the server) and each layout's favourites.
enum class PinGroup { WallpaperHome, WallpaperLock, FavouritesPhone, FavouritesTablet };

// The group's name in the disk cache ("wallpaper-home", ...).
std::string_view pin_group_name(PinGroup group);

PinGroup favourites_pins(protocol::Layout layout);

// The groups a wallpaper set on `target` takes the place of: home, lock, or both (Unspecified).
std::vector<PinGroup> wallpaper_pins(services::WallpaperTarget target);

// Pins `addresses` as the pictures of `group`, in place of what it held.
void pin(store::DiskCache& cache, PinGroup group, std::vector<std::string> const& addresses);

}
