// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The connectivity check: a small GET of the probe address. A failure shows the no-connection panel
// (the one visible report of network trouble); its retry reloads the scene once the probe answers,
// so the whole start-up, catalog download included, runs afresh.
#include "app/GameManager.h"
#include "catalog/OfflineBrowsing.h"
#include "platform/engine/Scene.h"
#include "usecases/ReloadReturn.h"

#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/WebClient.h"
#include "protocol/Layout.h"

namespace lumora {

namespace {

bool probe_failed(net::WebRequest const& request) { return request.network_error() || request.http_error(); }

void show_no_connection(GameManager& m, net::WebRequest const& failed_probe)
{
    log_line(failed_probe.error_text());
    // The saved pictures stay on screen: the offline bar already says why.
    if (auto* offline = OfflineBrowsing::of(m.scene()); offline && offline->browsing)
        return;
    if (m.InternetYokPanel)
        m.InternetYokPanel->show();
    if (m.HomeResimKonum)
        m.HomeResimKonum->hide();
    if (m.Katagoriy)
        m.Katagoriy->hide();
}

}

// A probe already under way is left to finish: restarted at every grid build or section change,
// a probe of a server that never answers would never end, and the panel never come. The retry
// (a user's tap) restarts its own kind; a probe and a retry may be under way side by side.
void GameManager::NetKonturolEt()
{
    if (routine_running("InternetKonturol"))
        return;
    start_routine("InternetKonturol", InternetKonturol());
}

void GameManager::NetKonturolManuel() { restart_routine("InternetKonturolButton", InternetKonturolButton()); }

Routine GameManager::InternetKonturol()
{
    auto request = engine().service<net::WebClient>().get_text(engine().service<Settings>().probe_address());
    co_await engine::wait_for(request);
    if (probe_failed(*request)) {
        show_no_connection(*this, *request);
        co_return;
    }
    if (InternetYokPanel)
        InternetYokPanel->hide();
    if (HomeResimKonum)
        HomeResimKonum->show();
}

Routine GameManager::InternetKonturolButton()
{
    auto request = engine().service<net::WebClient>().get_text(engine().service<Settings>().probe_address());
    co_await engine::wait_for(request);
    if (probe_failed(*request)) {
        show_no_connection(*this, *request);
        if (auto* offline = OfflineBrowsing::of(scene()); offline && offline->browsing)
            offline->still_offline();
        co_return;
    }
    std::string const& scene_name = engine().active_scene_name();
    if (protocol::main_scene_layout(scene_name)) {
        // The reloaded scene opens the section that was on screen, not always home.
        if (auto* back = engine().find_service<ReloadReturn>())
            back->section = AcikKalacakMenu ? AcikKalacakMenu->name : std::string();
        engine().scenes().load(scene_name);
    }
}

}
