// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The viewer panel `ResimDetayMenu`: its first child carries the animator of the page slides, and
// that object's first child is the viewer picture `SelecetZoomImage` with the viewer component.
// Around the picture: the back button, the activity bar, the keyword chips, the like count with
// the heart, and the picture's action buttons.
#include "app/GameManager.h"
#include "browse/ResimOlay.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FillImage.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "platform/store/Resources.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr float top_bar_height = 56;
constexpr float likes_width = 150;

gfx::TextureRef picture(Scene& scene, char const* name)
{
    auto* resources = scene.engine().find_service<store::Resources>();
    if (!resources)
        return nullptr;
    auto image = resources->picture(name);
    return image ? gfx::make_texture(std::move(*image), true, name) : nullptr;
}

ImageView& transition_view(Object& parent, char const* name)
{
    Object& o = box(parent, name, RectSpec::fill());
    auto& view = o.add<ImageView>();
    view.preserve_aspect = true;
    view.blocks_taps = false; // drags over a sliding picture still reach the viewer below
    view.clear_when_empty = true;
    o.hide();
    return view;
}

// A keyword chip: a button with a pointer trigger and its label, both named as the viewer knows them.
Button& keyword_chip(Object& row, char const* name, char const* label_name, float left, float right, TextLabel*& text)
{
    Button& chip = button(row, name, { { left, 0 }, { right, 1 }, { 4, 0 }, { -4, 0 } }, "", theme::surface_raised);
    chip.object().get<ImageView>()->corner_radius = 18;
    chip.object().add<PointerTrigger>();
    text = &label(chip.object(), label_name, RectSpec::fill(8, 0, 8, 0), "", theme::small_size + 1, Align::Center);
    return chip;
}

Button& action_button(Object& row, char const* name, char const* caption, float left, float right, Color color)
{
    Button& b = button(row, name, { { left, 0 }, { right, 1 }, { 5, 0 }, { -5, 0 } }, caption, color);
    b.object().hide(); // shown when a picture is opened
    return b;
}

}

void build_viewer(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Scene& scene = parts.scene;
    // The title line stays in view above the viewer: the like and unlike texts are written there.
    float const header = parts.header.layout.offset_max.y - parts.header.layout.offset_min.y;

    Object& menu = panel(parts.viewer_layer, "ResimDetayMenu", RectSpec::fill(0, 0, 0, header), theme::background);
    menu.hide();
    m.ResimDetayMenu = &menu;

    Object& animated = box(menu, "ResimAnimator", RectSpec::fill());
    auto& animator = animated.add<Animator>();

    Object& shown = box(animated, "SelecetZoomImage", RectSpec::fill());
    auto& picture_view = shown.add<ImageView>();
    picture_view.preserve_aspect = true;
    picture_view.clear_when_empty = true;
    auto& viewer = shown.add<ResimOlay>();
    m.SelecetZoomImage = &picture_view;
    m.OlayScript = &viewer;

    Object& backdrop = panel(animated, "GecisPerde", RectSpec::fill(), theme::background);
    backdrop.get<ImageView>()->blocks_taps = false;
    backdrop.hide();

    viewer.Manager = &m;
    viewer.BuImage = &picture_view;
    viewer.Animat = &animator;
    viewer.GecisPerde = &backdrop;
    viewer.BirinciResim = &transition_view(animated, "BirinciResim");
    viewer.YeniResim = &transition_view(animated, "YeniResim");
    viewer.BirinciResimGeri = &transition_view(animated, "BirinciResimGeri");
    viewer.YeniResimGeri = &transition_view(animated, "YeniResimGeri");

    Handle<ResimOlay> pose_target(&viewer);
    for (char const* state : { ResimOlay::forward_state, ResimOlay::backward_state }) {
        std::string name = state;
        animator.add_state(name, ResimOlay::transition_seconds, [pose_target, name](float progress) {
            if (pose_target)
                pose_transition(*pose_target, name, progress);
        });
    }
    Animator* hook_owner = &animator;
    animator.on_state_end([hook_owner](std::string const& state) { AnimayonBitti(*hook_owner, state); });

    // The top bar: back, and the activity count.
    Object& top = panel(menu, "UstBar", RectSpec::top_band(top_bar_height), theme::scrim);
    Button& back = button(top, "GeriButton", RectSpec { { 0, 0 }, { 0, 1 }, { 10, 8 }, { 110, -8 } }, "Back");
    Handle<GameManager> manager(&m);
    back.on_click([manager] {
        if (manager)
            manager->GeriButtons();
    });
    viewer.GeriButton = &back;

    // The activity block at the right, clear of the back and capture buttons at the left: the
    // percentage and the level name over a thin bar.
    float const block = parts.portrait ? 150 : 220;
    auto& percent
        = label(top, "IlerlemeText", RectSpec { { 1, 0 }, { 1, 1 }, { -12 - block, 22 }, { -12 - block / 2, -6 } }, "",
                theme::small_size, Align::Start, theme::text_muted);
    viewer.IlerlemeText = &percent;
    auto& level = label(top, "ZekaText", RectSpec { { 1, 0 }, { 1, 1 }, { -12 - block / 2, 22 }, { -12, -6 } }, "",
                        theme::small_size, Align::End, theme::accent);
    viewer.ZekaText = &level;
    Object& bar_object = box(top, "SliderImage", RectSpec { { 1, 0 }, { 1, 0 }, { -12 - block, 11 }, { -12, 17 } });
    auto& bar = bar_object.add<FillImage>();
    bar.color = theme::accent;
    bar.background = theme::surface_raised;
    bar.fill = 0;
    viewer.SliderImage = &bar;

    // The bottom panel: keyword chips, the like count and heart, the action buttons.
    // Portrait: the keyword chips, the likes and the actions on three rows. Landscape: the likes
    // and the chips share the first row, so less of the picture is covered.
    bool const portrait = parts.portrait;
    Object& bottom = panel(menu, "AltPanel", RectSpec::bottom_band(viewer_bottom_height(portrait)), theme::scrim);

    Object& chips
        = box(bottom, "KeyRow",
              portrait ? RectSpec::top_band(40, 12, 12, 12) : RectSpec::top_band(44, 14, 12 + likes_width + 80, 12));
    TextLabel* key_a = nullptr;
    TextLabel* key_b = nullptr;
    TextLabel* key_c = nullptr;
    viewer.KeyAButton = &keyword_chip(chips, "KeyAButton", "KeyA", 0, 1.f / 3, key_a);
    viewer.KeyBButton = &keyword_chip(chips, "KeyBButton", "KeyB", 1.f / 3, 2.f / 3, key_b);
    viewer.KeyCButton = &keyword_chip(chips, "KeyCButton", "KeyC", 2.f / 3, 1, key_c);
    m.KeyA = key_a;
    m.KeyB = key_b;
    m.KeyC = key_c;

    Object& likes = box(bottom, "BegeniRow",
                        portrait ? RectSpec::top_band(56, 60, 12, 12)
                                 : RectSpec { { 0, 1 }, { 0, 1 }, { 12, -60 }, { 12 + likes_width + 80, -12 } });
    Button& heart_button
        = button(likes, "begeniButton", RectSpec { { 0, 0 }, { 0, 1 }, { 0, 0 }, { likes_width, 0 } }, "");
    heart_button.on_click([manager] {
        if (manager)
            manager->ResmiBegen();
    });
    m.begeniButton = &heart_button;
    Object& heart
        = box(heart_button.object(), "KalpImages", RectSpec { { 0, 0.5f }, { 0, 0.5f }, { 10, -18 }, { 46, 18 } });
    auto& heart_view = heart.add<ImageView>();
    heart_view.preserve_aspect = true;
    heart_view.blocks_taps = false;
    heart_view.clear_when_empty = true;
    m.KalpImages = &heart_view;
    m.KalpVar = picture(scene, "Images/KalpVar");
    m.KalpYok = picture(scene, "Images/KalpYok");
    auto& count = label(heart_button.object(), "KeyBegeniSayisi", RectSpec::fill(54, 0, 10, 0), "0", theme::body_size,
                        Align::Start);
    count.bold = true;
    m.KeyBegeniSayisi = &count;
    label(likes, "BegeniBaslik", RectSpec { { 0, 0 }, { 0, 1 }, { likes_width + 12, 0 }, { likes_width + 80, 0 } },
          "likes", theme::small_size, Align::Start, theme::text_muted);

    Object& actions = box(bottom, "EylemRow", RectSpec::top_band(52, portrait ? 128 : 70, 7, 7));
    Button& wallpaper = action_button(actions, "WallpaperButton", "Wallpaper", 0, 1.f / 3, theme::accent);
    if (auto* caption = caption_of(wallpaper))
        caption->bold = true;
    Button& save = action_button(actions, "SaveButton", "Save", 1.f / 3, 2.f / 3, theme::surface_raised);
    Button& share = action_button(actions, "ShareButton", "Share", 2.f / 3, 1, theme::surface_raised);
    m.EylemListesi = { &wallpaper.object(), &save.object(), &share.object() };
}

}
