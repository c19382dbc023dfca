// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The section swipe bar: the swipe handler on the section area, a marker under each section title
// (categories, home, popular, random), the accent bar that glides between them, and `Select`, a
// hint that sideways swipes change the section, which the first section change by swipe puts away
// and which fades out by itself after a few seconds. The liked pictures have no marker: the bar
// is not drawn while they are shown.
// It is built after the section buttons and the category tiles, so that their taps can also move
// the bar to their section's marker.
#include "app/GameManager.h"
#include "browse/CubukEfekt.h"
#include "browse/MenuGecis.h"
#include "platform/engine/Scene.h"
#include "scenes/FadeAway.h"
#include "scenes/ImageHiddenWhile.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

#include <array>
#include <string_view>

namespace lumora::scenes {

using namespace engine;

namespace {

struct SectionMarker {
    char const* button; // the section's title button in the tabs
    char const* marker;
};

// In the order of the section numbers: categories, home, popular, random.
constexpr std::array<SectionMarker, 4> section_markers { {
    { "CategoryButton", "EfektCatagoriy" },
    { "HomeButton", "EfektHome" },
    { "PopularButton", "EfektPopiler" },
    { "RandomButton", "EfektRandom" },
} };

constexpr float bar_height = 4;
// The bar runs in the gutter under the title buttons, clear of their captions: its centre sits
// this far below a button's bottom edge, or above the bottom of the tabs band without buttons.
constexpr float below_button = 3;

Object* child_named(Object& parent, std::string_view name)
{
    for (Object* child : parent.children()) {
        if (child->name == name)
            return child;
    }
    return nullptr;
}

// The marker sits under the centre of its title button; without the button, at the bottom of an
// even share of the tabs band.
Object& make_marker(Object& tabs, std::size_t section, float width)
{
    SectionMarker const& names = section_markers[section];
    if (Object* title = child_named(tabs, names.button))
        return box(*title, names.marker, RectSpec::box({ 0.5f, 0 }, width, bar_height, { 0, -below_button }));
    float share = 1.f / section_markers.size();
    return box(
        tabs, names.marker,
        RectSpec::box({ share * (static_cast<float>(section) + 0.5f), 0 }, width, bar_height, { 0, below_button }));
}

// Handlers run in the order they were added: after the tap has done its own work, the bar moves to
// the section's marker, and a swipe's section still to be published gives way to this one.
void follow_tap(Object* tapped, Handle<MenuGecis> const& swipe, std::int32_t section, Handle<Object> const& marker)
{
    Button* button = tapped ? tapped->get<Button>() : nullptr;
    if (!button)
        return;
    button->on_click([swipe, section, marker] {
        if (!swipe)
            return;
        if (swipe->cubukEfekt && marker)
            swipe->cubukEfekt->HedefeGit(marker.get());
        swipe->section_chosen(section);
    });
}

Object& build_hint(Object& sections)
{
    Object& hint = panel(sections, "Select", RectSpec::box({ 0.5f, 0 }, 340, 40, { 0, 36 }), theme::surface_raised);
    auto* look = hint.get<ImageView>();
    look->corner_radius = 20;
    look->color.a = 235;
    // Only a hint: taps and drags reach the grid below it.
    look->blocks_taps = false;
    label(hint, "Label", RectSpec::fill(14, 0, 14, 0), "Swipe sideways for the other sections", theme::small_size,
          Align::Center, theme::text_muted);
    return hint;
}

}

void build_swipe_bar(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    float const width = parts.portrait ? 56 : 84;

    std::array<Object*, 4> markers {};
    for (std::size_t i = 0; i < markers.size(); ++i)
        markers[i] = &make_marker(parts.tabs, i, width);

    // Drawn over the title buttons, but taps on it go to the button below.
    Object& bar_object = panel(parts.tabs, "cubukEfekt", RectSpec::box({ 0, 0 }, width, bar_height), theme::accent);
    auto* look = bar_object.get<ImageView>();
    look->corner_radius = bar_height / 2;
    look->blocks_taps = false;
    auto& bar = bar_object.add<CubukEfekt>();
    // The scene opens on home.
    bar.StartKonum = markers[1];
    bar.StopKonum = markers[1];
    parts.scene.update_layout();
    bar.place_on(*markers[1]);
    auto& undrawn = box(parts.tabs, "cubukEfektLiked", RectSpec::box({ 0, 0 }, 0, 0)).add<ImageHiddenWhile>();
    undrawn.view = look;
    undrawn.other = &parts.liked;

    auto& swipe = parts.sections.add<MenuGecis>();
    swipe.Manager = &m;
    swipe.cubukEfekt = &bar;
    swipe.Catagoriy = &parts.category;
    swipe.Home = &parts.home;
    swipe.Popiler = &parts.popular;
    swipe.Random = &parts.random;
    swipe.Begeniler = &parts.liked;
    Object& hint = build_hint(parts.sections);
    swipe.Select = &hint;
    box(parts.sections, "SelectFade", RectSpec::box({ 0, 0 }, 0, 0)).add<FadeAway>().target = &hint;
    swipe.EfektCatagoriy = markers[0];
    swipe.EfektHome = markers[1];
    swipe.EfektPopiler = markers[2];
    swipe.EfektRandom = markers[3];

    // The section buttons and the category tiles (which bring home into view) move the bar too.
    Handle<MenuGecis> swipe_handle(&swipe);
    for (std::size_t i = 0; i < section_markers.size(); ++i)
        follow_tap(child_named(parts.tabs, section_markers[i].button), swipe_handle, static_cast<std::int32_t>(i),
                   markers[i]);
    Handle<Object> home_marker(markers[1]);
    for (Handle<Object> const& tile : { m.AllPhotoObjeA, m.AllPhotoObjeB })
        follow_tap(tile.get(), swipe_handle, 1, home_marker);
    for (ObjectList const* tiles : { &m.TumKategoriListesi, &m.TumKategoriListesiAZ }) {
        for (auto const& tile : *tiles)
            follow_tap(tile.get(), swipe_handle, 1, home_marker);
    }
    // A search from another section brings home into view: the bar goes there too.
    parts.home_shown->push_back([swipe_handle, home_marker] {
        if (!swipe_handle)
            return;
        if (swipe_handle->cubukEfekt && home_marker)
            swipe_handle->cubukEfekt->HedefeGit(home_marker.get());
        swipe_handle->section_chosen(1);
    });
}

}
