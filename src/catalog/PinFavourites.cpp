// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "catalog/PinFavourites.h"

#include "app/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/store/DiskCache.h"
#include "usecases/FavouritePins.h"
#include "usecases/Settings.h"

namespace lumora {

// Looks up the cache and settings on each call and hands over the whole current list, so callers
// run it after changing the favourites; without a cache, settings or a layout the pins stay as
// they were.
void pin_favourites(GameManager& manager)
{
    auto& engine = manager.engine();
    auto* cache = engine.find_service<store::DiskCache>();
    auto* settings = engine.find_service<Settings>();
    if (!cache || !settings || !manager.layout)
        return;
    FavouritePins::update(*cache, settings->server, manager.UygulamaAdim, *manager.layout, manager.Orjinaldatabase);
}

}
