// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/AppPlatform.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "support/TestHost.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lumora {
class GameManager;
class VeritabaniManager;
}

namespace lumora::testing {

// The app as a test drives it: the engine with the app's scenes ("Start", "Menu", "Yatay"), an
// AppPlatform on a fresh temporary folder (data and cache inside it), Settings pointing at a
// StubHttpServer on 127.0.0.1 that the harness owns, and a TestHost on the virtual clock.
//
//     AppHarness app;                                      // nothing runs yet
//     app.server().reply("GET", AppHarness::catalog_path("Menu"), 200, R"([{"ID":5,...}])");
//     app.start("Menu");                                   // builds the scene: load steps run
//     ASSERT_TRUE(app.settle());                           // catalog and probe have completed
//     EXPECT_EQ(app.manager().sayim, 1);
//     app.host().tap("RetryButton");                       // everything of TestHost
//
// Before start(), settings() and data() may be changed freely (a different server address, a
// favourites file in the data folder, ...); the platform is made from them by start().
// relaunch() ends the run and starts the app again on the same folders and server: the second
// run of an installation (the log starts afresh with each run). The probe answers 204 unless a test replies otherwise
// on probe_path(). The text culture is pinned to "en-US" and the generator to seed 1 unless changed before start().
//
// Destruction order is safe: the engine (and every request its routines hold) goes before the
// platform, the platform before the folder and the server.
class AppHarness {
public:
    static constexpr char const* probe_path = "/probe";

    AppHarness();
    ~AppHarness();
    AppHarness(AppHarness const&) = delete;
    AppHarness& operator=(AppHarness const&) = delete;

    StubHttpServer& server() { return m_server; }
    TempDir& dir() { return m_dir; }
    // The data folder of the app (dir()/"data"), where prefs.json and the favourites live.
    std::filesystem::path data() const { return m_dir / "data"; }
    Settings& settings() { return m_settings; }
    // The app resources; the source tree's assets/ unless changed before start().
    std::filesystem::path assets_dir;
    std::uint64_t seed = 1;

    // Makes the platform and the engine, and loads the scene (load steps run now, start steps and
    // the probe with the first frame).
    void start(std::string const& scene = "Menu");
    // Ends this run (scene, engine, platform) and starts a fresh one on the same folders.
    void relaunch(std::string const& scene = "Menu");
    bool started() const { return m_engine != nullptr; }

    AppPlatform& platform() { return *m_platform; }
    engine::Engine& engine() { return *m_engine; }
    engine::TestHost& host() { return *m_host; }

    // The controller and the catalog loader of the current main scene (they change on a reload).
    GameManager& manager();
    VeritabaniManager& loader();

    // Frames until the catalog routine and both connectivity routines have ended; false when they
    // did not within `real_seconds`. Frames the start steps first, so the probe has begun.
    bool settle(double real_seconds = 10);

    // An http address on 127.0.0.1 where nothing listens: connections to it are refused.
    static std::string refused_address();

    // The catalog's path on the server for a scene: "Menu" the phone file, else the tablet file.
    static std::string catalog_path(std::string_view scene);
    // The catalog served for a scene, as application/json.
    void serve_catalog(std::string_view scene, std::string body, int status = 200);

private:
    void stop();

    StubHttpServer m_server;
    TempDir m_dir;
    Settings m_settings;
    std::unique_ptr<AppPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::TestHost> m_host;
};

}
