// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/MainScene.h"

#include "app/GameManager.h"
#include "catalog/OfflineBrowsing.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

// The host (and port) of a server address, as the user knows it: "http://user:pw@host:8787/lumora"
// gives "host:8787"; a password never reaches the screen.
std::string host_of(std::string_view address)
{
    if (auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    if (auto at = address.rfind('@'); at != std::string_view::npos)
        address.remove_prefix(at + 1);
    return std::string(address);
}

std::string no_connection_text(Scene& scene)
{
    auto* settings = scene.engine().find_service<Settings>();
    std::string host = settings ? host_of(settings->server) : std::string();
    // It is the catalog server that does not answer; the user's own connection may be fine.
    return "Cannot reach the picture server" + (host.empty() ? std::string() : " at " + host)
        + ". Check your connection, then try again.";
}

// A band along the bottom while the saved pictures are browsed offline (the search stays in reach), with a retry that
// reloads the scene once the server answers.
void build_offline_bar(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    Object& bar = panel(parts.overlays, "OfflineBar", RectSpec::bottom_band(52), theme::surface_raised);
    auto& text = label(bar, "OfflineBarText", RectSpec::fill(16, 0, 120, 0), "Offline", theme::small_size, Align::Start,
                       theme::text_muted);
    Button& retry
        = button(bar, "OfflineRetryButton", RectSpec::box({ 1, 0.5f }, 96, 32, { -60, 0 }), "Retry", theme::accent);
    retry.on_click([m = Handle<GameManager>(&manager)] {
        if (m)
            m->NetKonturolManuel();
    });
    auto& offline = bar.add<OfflineBrowsing>();
    offline.manager = &manager;
    offline.text = &text;
    bar.hide();
}

}

// The no-connection panel: a dimmed screen with a card that says what is wrong and offers a retry.
// Hidden until a probe fails; the probe and its retry are the only ones that show or hide it. The
// title line stays clear of it, so the app's name and its buttons remain in view and in reach.
void build_connectivity_panel(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    Object& panel_object
        = panel(parts.overlays, "InternetYokPanel", RectSpec::fill(0, 0, 0, theme::header_height), theme::scrim);
    float card_width = parts.portrait ? 440 : 520;
    Object& sheet = card(panel_object, "Card", RectSpec::box({ 0.5f, 0.5f }, card_width, 360));

    panel(sheet, "Accent", RectSpec::box({ 0.5f, 1 }, 56, 4, { 0, -22 }), theme::accent).get<ImageView>()->corner_radius
        = 2;
    auto& title
        = label(sheet, "Title", RectSpec::top_band(44, 36, 28, 28), "No connection", theme::title_size, Align::Center);
    title.bold = true;
    auto& body = label(sheet, "Message", RectSpec::top_band(84, 88, 32, 32), no_connection_text(parts.scene),
                       theme::body_size, Align::Center, theme::text_muted);
    body.wrap = true;

    Button& retry = button(sheet, "RetryButton", RectSpec::bottom_band(56, 28, 96, 96), "Retry", theme::accent);
    if (auto* caption = caption_of(retry))
        caption->bold = true;
    retry.on_click([m = Handle<GameManager>(&manager)] {
        if (m)
            m->NetKonturolManuel();
    });

    // What the disk cache kept from earlier runs can be looked at without the server.
    Button& saved = button(sheet, "BrowseSavedButton", RectSpec::bottom_band(48, 96, 96, 96), "Browse saved pictures",
                           theme::surface_raised);
    // The button lives in the scene, so the scene outlives every tap on it.
    saved.on_click([scene = &parts.scene] {
        if (auto* offline = OfflineBrowsing::of(*scene))
            offline->browse_saved_pictures();
    });

    panel_object.hide();
    manager.InternetYokPanel = &panel_object;
    build_offline_bar(parts);
    // The category section is the panel a failed probe hides; its builder may name a finer one.
    if (!manager.Katagoriy)
        manager.Katagoriy = &parts.category;
}

}
