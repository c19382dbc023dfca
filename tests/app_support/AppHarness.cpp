// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "app_support/AppHarness.h"

#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "scenes/Scenes.h"
#include "support/ReservedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace lumora::testing {

namespace {

// The source tree's assets/, found from this file's own place in the tree.
std::filesystem::path source_assets()
{
    // Each parent_path() drops one path component: tests/app_support/AppHarness.cpp gives
    // tests/app_support, then tests, then the root. Moving this file to another depth means
    // changing the number of calls.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

}

AppHarness::AppHarness() : assets_dir(source_assets())
{
    m_settings.server = m_server.base_url();
    m_settings.data_dir = (m_dir / "data").string();
    m_settings.cache_dir = (m_dir / "cache").string();
    m_settings.locale = "en-US";
    m_settings.connect_timeout = 5;
    m_settings.transfer_timeout = 10;
    m_server.reply("GET", probe_path, 204, "");
}

AppHarness::~AppHarness() { stop(); }

void AppHarness::stop()
{
    // Explicit because relaunch() needs the same teardown while the harness lives on. Resetting an
    // empty pointer does nothing, so this also works before the first start().
    m_host.reset();
    m_engine.reset();
    m_platform.reset();
}

void AppHarness::start(std::string const& scene)
{
    // started() looks at m_engine, which stop() empties; that is why relaunch() gets past this
    // check.
    if (started())
        throw std::logic_error("AppHarness::start: already started (use relaunch for a second run)");
    // The test host first: it starts a fresh log, which then holds what the platform says too.
    m_engine = std::make_unique<engine::Engine>();
    m_host = std::make_unique<engine::TestHost>(*m_engine);
    m_platform = std::make_unique<AppPlatform>(m_settings, assets_dir);
    // Seeded before the scene is loaded, so anything its load steps draw from this generator is
    // repeatable.
    m_platform->random().seed(seed);
    // No app test may reach the user's desktop through the portal: its bus is one that is not there.
    m_platform->parts().desktop.portal.set_bus_address("unix:path=/nonexistent/lumora-test-bus");
    m_platform->install(*m_engine);
    scenes::register_scenes(*m_engine);
    m_host->start(scene);
}

void AppHarness::relaunch(std::string const& scene)
{
    stop();
    start(scene);
}

GameManager& AppHarness::manager()
{
    // Looked up on every call because a scene load replaces the controller; don't keep the
    // returned reference across a reload or relaunch(). m_host is dereferenced unchecked, so
    // start() must come first.
    engine::Object* hub = m_host->scene().find_any("GameManager");
    GameManager* manager = hub ? hub->get<GameManager>() : nullptr;
    if (!manager)
        throw std::logic_error("AppHarness::manager: the scene \"" + m_host->scene().name() + "\" has no controller");
    return *manager;
}

VeritabaniManager& AppHarness::loader()
{
    engine::Object* hub = m_host->scene().find_any("GameManager");
    VeritabaniManager* loader = hub ? hub->get<VeritabaniManager>() : nullptr;
    if (!loader)
        throw std::logic_error("AppHarness::loader: the scene \"" + m_host->scene().name()
                               + "\" has no catalog loader");
    return *loader;
}

bool AppHarness::settle(double real_seconds)
{
    // Without this frame the start steps would not have launched their routines, and the condition
    // below could hold at once.
    m_host->frame();
    return m_host->run_until(
        [&] {
            engine::Object* hub = m_host->scene().find_any("GameManager");
            if (!hub)
                return true;
            // A component that is absent counts as idle.
            auto busy = [](engine::Component* c, char const* kind) { return c && c->routine_running(kind); };
            // A pending scene load also counts as busy, so after a layout switch the wait carries
            // on into the new scene, whose hub the next check finds afresh.
            return !busy(hub->get<VeritabaniManager>(), "SiteVeriGelsin")
                && !busy(hub->get<GameManager>(), "InternetKonturol")
                && !busy(hub->get<GameManager>(), "InternetKonturolButton") && !m_engine->scenes().pending();
        },
        real_seconds);
}

std::string AppHarness::refused_address()
{
    // Held for the rest of the test program: nothing listens there, and nothing else takes it.
    static std::vector<ReservedPort> held;
    // Each call reserves another port. The reference is used only within this call, since a later
    // emplace_back may move the elements.
    ReservedPort& port = held.emplace_back();
    if (port.port() == 0)
        throw std::runtime_error("AppHarness::refused_address: no free port");
    return "http://127.0.0.1:" + std::to_string(port.port());
}

std::string AppHarness::catalog_path(std::string_view scene)
{
    return std::string("/WallpaperPhotos/LumoraPhotos/") + (scene == "Menu" ? "Phone.json" : "Tablet.json");
}

void AppHarness::serve_catalog(std::string_view scene, std::string body, int status)
{
    // One call covers one layout's path, so a test that switches layouts serves both.
    m_server.reply("GET", catalog_path(scene), status, std::move(body), "application/json");
}

}
