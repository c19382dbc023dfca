// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The liked section "Begenilenler": the scrolling grid and the short-list grid of favourites, the
// scroll bar and the notice shown when there are none.
#include "app/GameManager.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ScrollBar.h"
#include "platform/engine/ScrollView.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

void build_liked_section(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& liked = parts.liked;

    Object& viewport = panel(liked, "BegenilenScroll", RectSpec::fill(), { 0, 0, 0, 0 });
    auto& scroll = viewport.add<ScrollView>();
    Object& grid_object = box(viewport, "BegenilenResimlerKonum", RectSpec::fill());
    shape_picture_grid(grid_object.add<GridContainer>(), parts);
    scroll.content = &grid_object;
    grid_object.hide();
    m.BegenilenResimlerKonum = &grid_object;

    Object& bar_object = box(liked, "BegenilenBars", RectSpec { { 1, 0 }, { 1, 1 }, { -4, 4 }, { -1, -4 } });
    auto& bar = bar_object.add<ScrollBar>();
    bar.view = &scroll;
    m.BegenilenBars = &bar;

    Object& short_grid = box(liked, "BegenilenResimlerAz", RectSpec::fill());
    auto& short_layout = short_grid.add<GridContainer>();
    shape_picture_grid(short_layout, parts);
    short_layout.center_rows = true;
    m.BegenilenResimlerAz = &short_grid;
    m.konum = &short_grid;

    auto& notice = label(liked, "BegenilenVarmiYokmuTxt", RectSpec::box({ 0.5f, 0.6f }, 420, 60),
                         "No Favorite Pictures!", theme::title_size, Align::Center, theme::text);
    // A line under the notice on how the section fills; it comes and goes with the notice.
    label(notice.object(), "BegenilenIpucu", RectSpec { { 0, 0 }, { 1, 0 }, { 0, -34 }, { 0, -6 } },
          "Tap the heart on a picture to keep it here.", theme::body_size - 2, Align::Center, theme::text_muted)
        .wrap
        = true;
    notice.object().hide();
    m.BegenilenVarmiYokmuTxt = &notice;

    m.PictureMenu = &parts.sections;
}

}
