// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/MainScene.h"

#include "app/GameManager.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/ScrollBar.h"
#include "platform/engine/ScrollView.h"
#include "scenes/SceneKit.h"
#include "search/KataGori.h"

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr int full_tiles = 30;
constexpr int small_tiles = 3;
constexpr Color scrim { 0, 0, 0, 150 };

// A line of the tile over a dark band, so it reads on any picture.
void tile_line(Object& tile, char const* name, RectSpec rect, std::string text, float size, bool bold, Color color)
{
    Object& line = box(tile, name, rect);
    auto& band = line.add<ImageView>();
    band.color = scrim;
    band.blocks_taps = false;
    auto& label = line.add<TextLabel>();
    label.text = std::move(text);
    label.size = size;
    label.bold = bold;
    label.color = color;
    label.align = Align::Center;
}

// A tile: the symbol picture on its own object, the title line (child 0) and the count line (child 1).
KataGori& make_tile(Object& container, std::string name, GameManager& manager, std::string keyword, std::string title)
{
    Object& tile = box(container, std::move(name), RectSpec::fill());
    auto& picture = tile.add<ImageView>();
    // The colour tints the symbol, so it stays white; until the symbol is in, the tile shows only
    // its lines.
    picture.color = Color {};
    picture.clear_when_empty = true;
    picture.cover = true;
    picture.corner_radius = 8; // as the picture cells: small enough for the square caption bands
    tile.add<Button>();
    auto& category = tile.add<KataGori>();
    category.Manager = &manager;
    category.KeyKategoriAdi = std::move(keyword);
    tile_line(tile, "Title", RectSpec::bottom_band(30, 28), std::move(title), theme::body_size, true, theme::text);
    tile_line(tile, "Count", RectSpec::bottom_band(28), "0 Wallpapers", theme::small_size, false, theme::text_muted);
    return category;
}

GridContainer& tile_grid(Object& container, bool portrait)
{
    auto& grid = container.add<GridContainer>();
    grid.columns = portrait ? 2 : 4;
    grid.cell_aspect = 0.72f;
    grid.spacing = 12;
    grid.padding_left = grid.padding_right = grid.padding_top = grid.padding_bottom = 12;
    return grid;
}

}

// The category section: a scrolling list in two layouts (30 tiles, or 3 for few categories), each
// led by its all-pictures tile. Category tiles stay hidden until the keyword index fills them.
// A tap on a tile brings the home section into view before it fills the home grid; it records
// "Home" as the kept panel without choosing the section through the menu, whose home row would
// list every picture again.
void build_category_section(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    Object& section = parts.category;

    // The list's own surface takes the pointer, so a drag that starts between two tiles scrolls too.
    Object& list = panel(section, "KategoriScroll", RectSpec::fill(0, 0, 14, 0), theme::background);
    auto& view = list.add<ScrollView>();
    Object& full = box(list, "KategoriTamListe", RectSpec::fill());
    tile_grid(full, parts.portrait);
    Object& small = box(list, "KategoriAzListe", RectSpec::fill());
    tile_grid(small, parts.portrait);

    Object& bar_object
        = panel(section, "KategoriBars", { { 1, 0 }, { 1, 1 }, { -10, 8 }, { -4, -8 } }, theme::surface_raised);
    bar_object.get<ImageView>()->corner_radius = 3;
    auto& bar = bar_object.add<ScrollBar>();
    bar.view = &view;

    Handle<Object> home(&parts.home);
    std::vector<Handle<Object>> others { &parts.popular, &parts.random, &parts.category, &parts.liked };
    Handle<GameManager> m(&manager);
    auto wire = [&](KataGori& tile) {
        tile.object().get<Button>()->on_click([t = Handle<KataGori>(&tile), m, home, others] {
            if (!t)
                return;
            if (home) {
                home->show();
                for (auto const& other : others) {
                    if (other)
                        other->hide();
                }
                if (m)
                    m->AcikKalacakMenu = home;
            }
            t->KatagoriAdiDegis();
        });
    };

    KataGori& all_full = make_tile(full, "AllPhotoObjeA", manager, "Hepsi", "All Wallpapers");
    wire(all_full);
    for (int i = 0; i < full_tiles; ++i) {
        KataGori& tile = make_tile(full, "CategoryTile", manager, "", "");
        tile.object().hide();
        wire(tile);
        manager.TumKategoriListesi.emplace_back(tile.object());
    }
    KataGori& all_small = make_tile(small, "AllPhotoObjeB", manager, "Hepsi", "All Wallpapers");
    wire(all_small);
    for (int i = 0; i < small_tiles; ++i) {
        KataGori& tile = make_tile(small, "CategoryTile", manager, "", "");
        tile.object().hide();
        wire(tile);
        manager.TumKategoriListesiAZ.emplace_back(tile.object());
    }

    // Before the catalog has come: the small layout with its all-pictures tile alone.
    full.hide();
    view.content = &small;
    manager.AllPhotoObjeA = &all_full.object();
    manager.AllPhotoObjeB = &all_small.object();
    manager.KategoriBars = &bar;
}

}
