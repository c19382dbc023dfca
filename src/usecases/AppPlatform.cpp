// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/AppPlatform.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/services/gallery/UserDirs.h"
#include "platform/store/Files.h"
#include "platform/text/Culture.h"

namespace lumora {

namespace {

// Builds the platform services from the settings and hands them to the engine. The constructor
// settles the folders first, because the preferences file and the disk cache are placed inside
// them, then makes the parts in one step, joins the web client to the cache and sets the text
// culture. install() only lends references to those parts, which stay owned here. The destructor
// gives refused writes one more try while the parts still exist.
void remove_stale_temporaries(std::filesystem::path const& data, std::string const& album);

// Starts from the environment's folders and replaces only what the settings name: with data_dir
// set and cache_dir empty, the cache stays where the environment puts it. A folder that cannot be
// created is logged and its path returned all the same, so the start goes on.
store::Folders folders_for(Settings const& settings)
{
    store::Folders folders = store::Folders::from_environment();
    if (!settings.data_dir.empty())
        folders.data = settings.data_dir;
    if (!settings.cache_dir.empty())
        folders.cache = settings.cache_dir;
    if (!folders.ensure())
        log_error("Data folders could not be created: " + folders.data.string() + ", " + folders.cache.string());
    // Done before this run's stores are made, so the sweep comes ahead of their own writes.
    remove_stale_temporaries(folders.data, settings.product_name);
    return folders;
}

// A write cut short by a kill leaves its temporary file beside the real one: each a full copy.
void remove_stale_temporaries(std::filesystem::path const& data, std::string const& album)
{
    std::vector<std::filesystem::path> folders { data, data / "wallpapers" };
    // An empty path means there is no pictures folder; joined to the album it would give a
    // relative path, and the sweep would look in the working directory.
    if (auto pictures = services::UserDirs::pictures_folder(); !pictures.empty())
        folders.push_back(pictures / album);
    for (auto const& folder : folders)
        for (auto const& name : store::remove_stale_temporaries(folder))
            log_line("Removed a temporary file left by an earlier run: " + (folder / name).string());
}

std::unique_ptr<AppPlatform::Parts> make_parts(Settings const& settings, std::filesystem::path assets_dir)
{
    store::Folders folders = folders_for(settings);
    std::filesystem::path prefs_file = folders.data / "prefs.json";
    if (assets_dir.empty())
        assets_dir = store::Resources::default_assets_dir();
    // The values must stand in the order of the members of Parts, and they are evaluated in that
    // order. A cache_mb of 100 gives a limit of 104857600 bytes. A permission setting that does
    // not parse counts as Granted.
    return std::unique_ptr<AppPlatform::Parts>(new AppPlatform::Parts {
        settings,
        folders,
        store::PrefsStore(prefs_file),
        store::PendingWrites(),
        store::Resources(std::move(assets_dir)),
        store::DiskCache(store::DiskCache::folder_in(folders.cache),
                         static_cast<std::uint64_t>(settings.cache_mb * 1024 * 1024)),
        net::WebClient(settings.web_settings()),
        Random::from_entropy(),
        services::DesktopServices(
            { .data_folder = folders.data,
              .permission
              = services::parse_permission_answer(settings.permission).value_or(services::PermissionAnswer::Granted) }),
        ReloadReturn {},
    });
}

}

AppPlatform::AppPlatform(Settings const& settings, std::filesystem::path assets_dir)
    : m_parts(make_parts(settings, std::move(assets_dir)))
{
    // The client is given a pointer to its neighbour in Parts. Parts is on the heap and declares
    // the cache before the client, so the client is destroyed first.
    m_parts->web.use_cache(&m_parts->cache);
    // The setting overrides the environment's culture for sorting and case alike.
    if (!settings.locale.empty()) {
        std::string tag = text::locale_tag(settings.locale);
        text::set_current_culture({ tag, tag });
    }
}

// The last chance for what the disk refused during the run (the user may have made room).
AppPlatform::~AppPlatform()
{
    if (m_parts->pending.empty())
        return;
    // retry() gives the number of files still unwritten, so zero logs nothing.
    if (std::size_t const left = m_parts->pending.retry())
        log_line("Files still not written at quit: " + std::to_string(left));
}

void AppPlatform::install(engine::Engine& engine)
{
    Parts& p = *m_parts;
    engine.provide<Settings>(p.settings);
    engine.provide<store::Folders>(p.folders);
    engine.provide<store::PrefsStore>(p.prefs);
    engine.provide<store::PendingWrites>(p.pending);
    engine.provide<store::Resources>(p.resources);
    engine.provide<store::DiskCache>(p.cache);
    engine.provide<net::WebClient>(p.web);
    engine.provide<Random>(p.random);
    engine.provide<ReloadReturn>(p.reload_return);
    // Both callbacks hold a reference to the client inside Parts, so the engine must not run them
    // once the platform is gone.
    engine.add_poller([&web = p.web](std::chrono::milliseconds wait) { web.poll(wait); });
    engine.add_wait_source([&web = p.web](WaitSet& set) { web.watch(set); });
    p.desktop.install(engine);
}

Settings const& AppPlatform::settings() const { return m_parts->settings; }
store::Folders const& AppPlatform::folders() const { return m_parts->folders; }
store::PrefsStore& AppPlatform::prefs() { return m_parts->prefs; }
store::Resources const& AppPlatform::resources() const { return m_parts->resources; }
net::WebClient& AppPlatform::web() { return m_parts->web; }
Random& AppPlatform::random() { return m_parts->random; }

}
