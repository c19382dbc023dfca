// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The home section: the scrolling grid and the short-list grid of picture tiles, the trigger zone
// over the visible part of the grid, the scroll bar, the no-pictures notice and the pool of cells.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/TetikScritp.h"
#include "browse/TileWindow.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ScrollBar.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TriggerArea.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr int pool_size = 60;

}

void build_home_section(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& home = parts.home;
    m.Veritabani = &parts.loader;

    // The zone covers the part of the grid on screen; it comes first so it never sits on top of
    // the grid for taps or drags. The walker shows it once the first tile is in place.
    Object& zone = box(home, "TetikleyiciObje", RectSpec::fill());
    zone.add<TriggerArea>();
    zone.add<TetikScritp>();
    zone.hide();
    m.TetikleyiciObje = &zone;

    // The scrolling grid: a viewport that takes the drags (also between the cells) and the grid
    // inside it, which grows with its rows.
    Object& viewport = panel(home, "HomeScroll", RectSpec::fill(), { 0, 0, 0, 0 });
    auto& scroll = viewport.add<ScrollView>();
    Object& grid_object = box(viewport, "HomeResimKonum", RectSpec::fill());
    shape_picture_grid(grid_object.add<GridContainer>(), parts);
    scroll.content = &grid_object;
    m.HomeResimKonum = &grid_object;
    // A long list holds cells only for the rows in view and a margin: the grid's cost is by the
    // screen, not by the catalog.
    m.HomeWindow = &grid_object.add<TileWindow>();

    Object& bar_object = box(home, "Bars", RectSpec { { 1, 0 }, { 1, 1 }, { -4, 4 }, { -1, -4 } });
    auto& bar = bar_object.add<ScrollBar>();
    bar.view = &scroll;
    m.Bars = &bar;

    // Short lists sit in a grid of their own that does not scroll and centres its last row.
    Object& short_grid = box(home, "HomeResimKonumAZ", RectSpec::fill());
    auto& short_layout = short_grid.add<GridContainer>();
    shape_picture_grid(short_layout, parts);
    short_layout.center_rows = true;
    short_grid.hide();
    m.HomeResimKonumAZ = &short_grid;

    Object& notice = card(home, "KeyyokObje", RectSpec::box({ 0.5f, 0.62f }, 380, 120), theme::surface_raised);
    label(notice, "Label", RectSpec::fill(16), "No pictures for this keyword.\nBack to all pictures in a moment.",
          theme::body_size, Align::Center)
        .wrap
        = true;
    notice.hide();
    m.KeyyokObje = &notice;

    // Up while the catalog is on its way, so an empty home grid never looks like a finished one.
    Object& loading = card(home, "CatalogLoading", RectSpec::box({ 0.5f, 0.62f }, 300, 64), theme::surface_raised);
    label(loading, "Label", RectSpec::fill(16), "Loading pictures\u2026", theme::body_size, Align::Center,
          theme::text_muted);
    loading.get<ImageView>()->blocks_taps = false;
    loading.hide();
    parts.loader.CatalogLoading = &loading;

    // The pool: cells waiting for a grid, first in, first out.
    Object& pool = box(home, "Havuz", RectSpec::fill());
    pool.hide();
    for (int i = 0; i < pool_size; ++i)
        make_tile_cell(pool);
    m.Havuz = &pool;
}

}
