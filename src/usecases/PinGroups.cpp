// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/PinGroups.h"

#include "platform/store/DiskCache.h"

namespace lumora {

// Gives the disk cache's pin groups their names and picks the groups that a layout or a wallpaper
// target stands for. pin() hands the cache a group's name with its addresses, so two groups
// sharing a name would replace each other's pictures.
std::string_view pin_group_name(PinGroup group)
{
    switch (group) {
    case PinGroup::WallpaperHome: return "wallpaper-home";
    case PinGroup::WallpaperLock: return "wallpaper-lock";
    case PinGroup::FavouritesPhone: return "favourites-phone";
    case PinGroup::FavouritesTablet: return "favourites-tablet";
    }
    return "wallpaper-home";
}

PinGroup favourites_pins(protocol::Layout layout)
{
    return layout == protocol::Layout::Phone ? PinGroup::FavouritesPhone : PinGroup::FavouritesTablet;
}

std::vector<PinGroup> wallpaper_pins(services::WallpaperTarget target)
{
    // Unspecified leaves the switch and gets both groups, so a wallpaper set on both screens
    // replaces the pins of both.
    switch (target) {
    case services::WallpaperTarget::System: return { PinGroup::WallpaperHome };
    case services::WallpaperTarget::Lock: return { PinGroup::WallpaperLock };
    case services::WallpaperTarget::Unspecified: break;
    }
    return { PinGroup::WallpaperHome, PinGroup::WallpaperLock };
}

void pin(store::DiskCache& cache, PinGroup group, std::vector<std::string> const& addresses)
{
    cache.set_pinned(std::string(pin_group_name(group)), addresses);
}

}
