// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The random and the popular sections: each a scrolling grid over a fixed pool of cells, the
// trigger zone over the visible part of the grid and the scroll bar. The cells stay hidden until
// their grid is filled.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/TetikScritp.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ScrollBar.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TriggerArea.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr int random_pool = 30;
constexpr int popular_pool = 50;

struct GridNames {
    char const* zone;
    char const* scroll;
    char const* grid;
    char const* bar;
};

struct SectionGrid {
    Object* zone = nullptr;
    ScrollBar* bar = nullptr;
    ObjectList cells;
};

// One section's grid. The zone comes first, so it never sits on top of the grid for taps or drags.
SectionGrid build_grid(Object& section, MainSceneParts const& parts, GridNames const& names, int cells)
{
    SectionGrid out;
    Object& zone = box(section, names.zone, RectSpec::fill());
    zone.add<TriggerArea>();
    zone.add<TetikScritp>();
    out.zone = &zone;

    // A viewport that takes the drags (also between the cells) and the grid inside it, which
    // grows with its rows. Phone thumbnails are portrait, tablet ones landscape.
    Object& viewport = panel(section, names.scroll, RectSpec::fill(), { 0, 0, 0, 0 });
    auto& scroll = viewport.add<ScrollView>();
    Object& grid_object = box(viewport, names.grid, RectSpec::fill());
    shape_picture_grid(grid_object.add<GridContainer>(), parts);
    scroll.content = &grid_object;

    Object& bar_object = box(section, names.bar, RectSpec { { 1, 0 }, { 1, 1 }, { -4, 4 }, { -1, -4 } });
    auto& bar = bar_object.add<ScrollBar>();
    bar.view = &scroll;
    out.bar = &bar;

    for (int i = 0; i < cells; ++i) {
        Object& cell = make_tile_cell(grid_object);
        cell.hide();
        out.cells.emplace_back(cell);
    }
    return out;
}

}

void build_random_popular(MainSceneParts& parts)
{
    GameManager& m = parts.manager;

    SectionGrid random = build_grid(
        parts.random, parts, { "RandomTetikObje", "RandomScroll", "RandomResimKonum", "RandomBars" }, random_pool);
    m.RandomTetikObje = random.zone;
    m.RandomBars = random.bar;
    m.RandomResimlerListe = std::move(random.cells);

    SectionGrid popular
        = build_grid(parts.popular, parts, { "PopilerTetikObje", "PopilerScroll", "PopilerResimKonum", "PopilerBars" },
                     popular_pool);
    m.PopilerBars = popular.bar;
    m.PopilerResimlerListe = std::move(popular.cells);
}

}
