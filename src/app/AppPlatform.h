#pragma once

#include <memory>

namespace lumora {

struct Settings;
namespace engine {
class Engine;
}

// Everything the app's components use from the platform, made from the settings and handed to the
// engine as services: the data and cache folders, the key-value store, the app resources, the web
// client (polled every frame), the pseudo-random generator, and the desktop services. The host
// makes one for the real program; tests make one on a temporary folder and a local server.
class AppPlatform {
public:
    explicit AppPlatform(Settings const& settings);
    ~AppPlatform();
    AppPlatform(AppPlatform const&) = delete;
    AppPlatform& operator=(AppPlatform const&) = delete;

    // Provides every service to the engine and registers the web client's poller.
    void install(engine::Engine&);

    struct Parts;
    Parts& parts() { return *m_parts; }

private:
    std::unique_ptr<Parts> m_parts;
};

}
