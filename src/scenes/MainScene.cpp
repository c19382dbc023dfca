// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/MainScene.h"
#include "scenes/LiftedWhile.h"

#include "app/GameManager.h"
#include "catalog/FavouritesWatch.h"
#include "catalog/VeritabaniManager.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

// The three bands stack from the top of the canvas: 64 + 56 + 48 = 168, which is where the section
// area begins.
constexpr float header_height = theme::header_height;
constexpr float search_height = 56;
constexpr float tabs_height = 48;

}

// The two aspects are inverses of each other (1 / 1.6 = 0.625), so cells turn on their side with
// the layout. The column count comes from parts, which keeps the home and liked grids alike.
void shape_picture_grid(GridContainer& grid, MainSceneParts const& parts)
{
    constexpr float gutter = 10;
    grid.columns = parts.columns;
    grid.cell_aspect = parts.portrait ? 1.6f : 0.625f;
    grid.spacing = gutter;
    grid.padding_left = grid.padding_right = grid.padding_top = grid.padding_bottom = gutter;
}

// The returned function outlives parts, a local of build_main_scene(), so it captures handles and
// the shared hook list instead of a reference to parts. Sharing the list also means that hooks
// added after this call still run.
std::function<void()> home_into_view(MainSceneParts& parts)
{
    Handle<GameManager> manager(&parts.manager);
    Handle<Object> home(&parts.home);
    std::vector<Handle<Object>> others { &parts.popular, &parts.random, &parts.category, &parts.liked };
    auto hooks = parts.home_shown;
    return [manager, home, others, hooks] {
        // Without the manager or the home panel nothing changes, and the hooks are not told
        // either.
        if (!manager || !home)
            return;
        home->show();
        for (auto const& other : others) {
            if (other)
                other->hide();
        }
        manager->AcikKalacakMenu = home;
        manager->MevcutIDNo = 1;
        // Hooks run last, so they find the panels and the recorded section already switched.
        for (auto const& hook : *hooks)
            hook();
    };
}

// Builds the frame first, then lets each feature builder fill it. The order matters twice:
// siblings added later are drawn over earlier ones, and some steps read objects or manager fields
// that earlier builders set.
void build_main_scene(Scene& scene, bool portrait)
{
    Object& canvas = panel(scene.root(), "Canvas", RectSpec::fill(), theme::background);
    canvas.get<ImageView>()->blocks_taps = false;

    // The hub first: the controller's load step runs before the catalog loader's.
    Object& hub = box(canvas, "GameManager", RectSpec::box({ 0, 0 }, 0, 0));
    auto& manager = hub.add<GameManager>();
    hub.add<FavouritesWatch>().manager = &manager;
    auto& loader = hub.add<VeritabaniManager>();
    loader.Manager = &manager;

    Object& header = panel(canvas, "Header", RectSpec::top_band(header_height), theme::surface);
    Object& search = box(canvas, "SearchBar", RectSpec::top_band(search_height, header_height));
    Object& tabs = box(canvas, "Tabs", RectSpec::top_band(tabs_height, header_height + search_height));
    Object& sections = box(canvas, "Sections", RectSpec::fill(0, 0, 0, header_height + search_height + tabs_height));
    Object& home = box(sections, "Home", RectSpec::fill());
    Object& popular = box(sections, "Popular", RectSpec::fill());
    Object& random = box(sections, "Random", RectSpec::fill());
    Object& category = box(sections, "Category", RectSpec::fill());
    Object& liked = box(sections, "Begenilenler", RectSpec::fill());
    // Home is the one section left visible, so the scene opens on it.
    popular.hide();
    random.hide();
    category.hide();
    liked.hide();
    Object& viewer_layer = box(canvas, "ViewerLayer", RectSpec::fill());
    Object& overlays = box(canvas, "Overlays", RectSpec::fill());

    // Filled by position, so the values must follow the field order of MainSceneParts. home_shown
    // is left out and gets its default, a new empty list.
    MainSceneParts parts { scene,    portrait, manager,      loader,   canvas,          header,
                           search,   tabs,     sections,     home,     popular,         random,
                           category, liked,    viewer_layer, overlays, portrait ? 3 : 5 };

    // The right inset keeps the title off the buttons: 194 + 12 = 206 in portrait, 252 + 12 = 264
    // in landscape.
    auto& title = label(header, "OyunAdiTxt", RectSpec::fill(20, 0, header_buttons_width(portrait) + 12, 0), "",
                        theme::title_size);
    title.bold = true;
    manager.OyunAdiTxt = &title;

    build_connectivity_panel(parts);
    build_home_section(parts);
    build_liked_section(parts);
    build_category_section(parts);
    build_random_popular(parts);
    build_viewer(parts);
    // The offline bar stays clear of the viewer's Wallpaper, Save and Share buttons.
    if (Object* bar = parts.scene.find_any("OfflineBar"); bar && manager.ResimDetayMenu) {
        auto& lifted = bar->add<LiftedWhile>();
        lifted.other = manager.ResimDetayMenu;
        lifted.lift = viewer_bottom_height(portrait);
    }
    build_search_panel(parts);
    build_navigation(parts);
    build_swipe_bar(parts);
    // The extras' panels go under the action overlays: the spinner and the notices stay on top.
    // The no-connection panel moves just under them: the title line's "more" button still opens
    // its panel over it.
    if (manager.InternetYokPanel)
        manager.InternetYokPanel->set_parent(viewer_layer);
    build_extras(parts);
    build_action_panels(parts);
    // Stays last: it names controls by walking the objects that exist at that moment, and it hands
    // its ring to the home window made by build_home_section().
    build_keyboard(parts);
}

}
