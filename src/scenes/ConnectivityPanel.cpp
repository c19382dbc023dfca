#include "scenes/MainScene.h"

#include "app/GameManager.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

// The no-connection panel: a dimmed screen with a card that says what is wrong and offers a retry.
// Hidden until a probe fails; the probe and its retry are the only ones that show or hide it. The
// title line stays clear of it, so the app's name and its buttons remain in view and in reach.
void build_connectivity_panel(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    Object& panel_object = panel(parts.overlays, "InternetYokPanel", RectSpec::fill(0, 0, 0, theme::header_height), theme::scrim);
    float card_width = parts.portrait ? 440 : 520;
    Object& sheet = card(panel_object, "Card", RectSpec::box({ 0.5f, 0.5f }, card_width, 300));

    panel(sheet, "Accent", RectSpec::box({ 0.5f, 1 }, 56, 4, { 0, -22 }), theme::accent).get<ImageView>()->corner_radius = 2;
    auto& title = label(sheet, "Title", RectSpec::top_band(44, 36, 28, 28), "No connection", theme::title_size,
                        Align::Center);
    title.bold = true;
    auto& body = label(sheet, "Message", RectSpec::top_band(84, 88, 32, 32),
                       "Lumora cannot reach the internet right now. Check your connection, then try again.",
                       theme::body_size, Align::Center, theme::text_muted);
    body.wrap = true;

    Button& retry = button(sheet, "RetryButton", RectSpec::bottom_band(56, 28, 96, 96), "Retry", theme::accent);
    if (auto* caption = caption_of(retry))
        caption->bold = true;
    retry.on_click([m = Handle<GameManager>(&manager)] {
        if (m)
            m->NetKonturolManuel();
    });

    panel_object.hide();
    manager.InternetYokPanel = &panel_object;
    // The category section is the panel a failed probe hides; its builder may name a finer one.
    if (!manager.Katagoriy)
        manager.Katagoriy = &parts.category;
}

}
