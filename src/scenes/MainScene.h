// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/GridContainer.h"
#include "platform/engine/Scene.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumora {
class GameManager;
class VeritabaniManager;
}

namespace lumora::scenes {

// The frame of a main scene that every feature's builder adds its objects to. The main builder
// makes the frame and the hub components, then calls the feature builders in a fixed order.
struct MainSceneParts {
    engine::Scene& scene;
    bool portrait = true;
    GameManager& manager;
    VeritabaniManager& loader;
    engine::Object& canvas;       // fills the screen
    engine::Object& header;       // the title line and the app-wide buttons
    engine::Object& search;       // the search bar
    engine::Object& tabs;         // the section titles
    engine::Object& sections;     // the section area below the titles
    engine::Object& home;         // "Home"
    engine::Object& popular;      // "Popular"
    engine::Object& random;       // "Random"
    engine::Object& category;     // "Category"
    engine::Object& liked;        // "Begenilenler"
    engine::Object& viewer_layer; // holds the viewer panel, over the sections
    engine::Object& overlays;     // topmost: notices, panels, spinner, share sheet
    int columns = 3;              // grid columns: 3 in portrait, 5 in landscape
    // Called whenever home_into_view() brings the home section up (the swipe bar moves its marker).
    std::shared_ptr<std::vector<std::function<void()>>> home_shown
        = std::make_shared<std::vector<std::function<void()>>>();
};

// Brings the home section into view without choosing it through the menu (whose home row would
// list every picture again): shows "Home", hides the other section panels, keeps "Home" as the
// panel the viewer reopens, records section 1, and tells home_shown. A search started from another
// section shows its results this way.
std::function<void()> home_into_view(MainSceneParts&);

void build_main_scene(engine::Scene&, bool portrait);

// Shapes a grid of picture cells: the layout's columns, even gutters, and cells that follow the
// picture set (phone thumbnails are portrait, tablet ones landscape).
void shape_picture_grid(engine::GridContainer&, MainSceneParts const&);

// Feature builders, each in its own file.
void build_connectivity_panel(MainSceneParts&); // ConnectivityPanel.cpp
void build_home_section(MainSceneParts&);       // HomeSection.cpp
void build_viewer(MainSceneParts&);             // ViewerPanel.cpp
void build_liked_section(MainSceneParts&);      // LikedSection.cpp
void build_navigation(MainSceneParts&);         // SectionButtons.cpp: section buttons, back key, exit question
void build_category_section(MainSceneParts&);   // CategorySection.cpp
void build_search_panel(MainSceneParts&);       // SearchPanel.cpp
void build_random_popular(MainSceneParts&);     // SectionGrids.cpp
void build_swipe_bar(MainSceneParts&);          // SwipeBar.cpp
void build_action_panels(MainSceneParts&);      // ActionPanels.cpp
void build_extras(MainSceneParts&);             // ExtrasPanel.cpp
void build_keyboard(MainSceneParts&);           // Keyboard.cpp: the desktop's keys and the focus ring

}
