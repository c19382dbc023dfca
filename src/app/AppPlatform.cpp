/*
 * Builds the app's platform objects as one heap block and hands them to the engine. The
 * constructor settles the folders first, since the preferences path and the desktop services' data
 * folder come from them, then fills the block in one step. install() must run before engine code
 * looks the services up, and the poller it registers refers back into the block, so this object
 * has to outlive the engine's polling.
 */
#include "app/AppPlatform.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/text/Culture.h"

namespace lumora {

namespace {

// Each setting overrides its own folder alone: with data_dir set and cache_dir empty, the cache
// stays where the environment put it.
store::Folders folders_for(Settings const& settings)
{
    store::Folders folders = store::Folders::from_environment();
    if (!settings.data_dir.empty())
        folders.data = settings.data_dir;
    if (!settings.cache_dir.empty())
        folders.cache = settings.cache_dir;
    // A failure is only logged: start-up goes on with the same paths.
    if (!folders.ensure())
        log_line("Data folders could not be created: " + folders.data.string() + ", " + folders.cache.string());
    return folders;
}

std::unique_ptr<AppPlatform::Parts> make_parts(Settings const& settings, std::filesystem::path assets_dir)
{
    store::Folders folders = folders_for(settings);
    std::filesystem::path prefs_file = folders.data / "prefs.json";
    if (assets_dir.empty())
        assets_dir = store::Resources::default_assets_dir();
    // The values are positional, so their order must follow the members of Parts.
    return std::unique_ptr<AppPlatform::Parts>(new AppPlatform::Parts {
        settings,
        folders,
        store::PrefsStore(prefs_file),
        store::Resources(std::move(assets_dir)),
        net::WebClient(settings.web_settings()),
        Random::from_entropy(),
        services::DesktopServices({ .data_folder = folders.data,
                                    .permission = services::parse_permission_answer(settings.permission)
                                                      .value_or(services::PermissionAnswer::Granted) }),
        ReloadReturn {},
    });
}

}

AppPlatform::AppPlatform(Settings const& settings, std::filesystem::path assets_dir)
    : m_parts(make_parts(settings, std::move(assets_dir)))
{
    // The setting overrides the environment's culture for sorting and case alike.
    if (!settings.locale.empty()) {
        std::string tag = text::locale_tag(settings.locale);
        text::set_current_culture({ tag, tag });
    }
}

// Defined here because the header only declares Parts, and unique_ptr needs the complete type to
// delete it.
AppPlatform::~AppPlatform() = default;

void AppPlatform::install(engine::Engine& engine)
{
    Parts& p = *m_parts;
    engine.provide<Settings>(p.settings);
    engine.provide<store::Folders>(p.folders);
    engine.provide<store::PrefsStore>(p.prefs);
    engine.provide<store::Resources>(p.resources);
    engine.provide<net::WebClient>(p.web);
    engine.provide<Random>(p.random);
    engine.provide<ReloadReturn>(p.reload_return);
    engine.add_poller([&web = p.web](std::chrono::milliseconds wait) { web.poll(wait); });
    p.desktop.install(engine);
}

Settings const& AppPlatform::settings() const { return m_parts->settings; }
store::Folders const& AppPlatform::folders() const { return m_parts->folders; }
store::PrefsStore& AppPlatform::prefs() { return m_parts->prefs; }
store::Resources const& AppPlatform::resources() const { return m_parts->resources; }
net::WebClient& AppPlatform::web() { return m_parts->web; }
Random& AppPlatform::random() { return m_parts->random; }

}
