// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/ReloadReturn.h"
#include "platform/core/Random.h"
#include "usecases/Settings.h"
#include "platform/net/WebClient.h"
#include "platform/services/DesktopServices.h"
#include "platform/store/DiskCache.h"
#include "platform/store/Folders.h"
#include "platform/store/PendingWrites.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Resources.h"

#include <filesystem>
#include <memory>

namespace lumora {

namespace engine {
class Engine;
}

// Everything the app's components use from the platform, made from the settings and handed to the
// engine as services: the settings themselves, the data and cache folders, the key-value store,
// the app resources, the web client (polled every frame), the pseudo-random generator, and the
// desktop services. The host makes one for the real program; tests make one on a temporary folder
// and a local server (tests/app_support/AppHarness.h).
//
//   folders    settings data_dir / cache_dir when set, else the XDG folders; created at once
//   prefs      "prefs.json" in the data folder
//   pending    files the disk refused, kept in memory; tried again when the platform goes
//   resources  the assets folder given, else store::Resources::default_assets_dir()
//   cache      the cache folder, holding at most the setting cache_mb
//   web        connect and transfer time-outs from the settings; its cached GETs use the cache
//   random     seeded from entropy; tests call parts().random.seed(n)
// The `locale` setting, when set, becomes the current text culture (collation and casing).
//
// It must outlive the engine it is installed in: declare it before the engine, so the scene (and
// every request its routines hold) goes first.
class AppPlatform {
public:
    explicit AppPlatform(Settings const& settings, std::filesystem::path assets_dir = {});
    ~AppPlatform();
    AppPlatform(AppPlatform const&) = delete;
    AppPlatform& operator=(AppPlatform const&) = delete;

    // Provides every service to the engine (Settings, store::Folders, store::PrefsStore,
    // store::PendingWrites, store::Resources, net::WebClient, Random, ReloadReturn) and registers the
    // web client's poller, so
    // components reach them with engine().service<T>().
    void install(engine::Engine&);

    struct Parts;
    Parts& parts() { return *m_parts; }

    Settings const& settings() const;
    store::Folders const& folders() const;
    store::PrefsStore& prefs();
    store::Resources const& resources() const;
    net::WebClient& web();
    Random& random();

private:
    std::unique_ptr<Parts> m_parts;
};

// The services, in the order they are made (and destroyed in reverse).
struct AppPlatform::Parts {
    Settings settings;
    store::Folders folders;
    store::PrefsStore prefs;
    store::PendingWrites pending;
    store::Resources resources;
    // Downloaded pictures and catalogs, kept between runs; the web client's cached GETs use it.
    store::DiskCache cache;
    net::WebClient web;
    Random random;
    // Wallpaper, gallery, share, permission, spinner, links, notices, focus, intent bridge.
    services::DesktopServices desktop;
    // The section a retry's reload comes back to.
    ReloadReturn reload_return;
};

}
