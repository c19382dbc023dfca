#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/TextLabel.h"

namespace lumora {

class GameManager;

namespace engine {
class Scene;
}

// Browsing without a connection, on the offline bar: set by "Browse saved pictures" until the
// scene reloads, the grids hold what the disk cache has, the bar says so and offers the retry,
// and a failed probe leaves it that way. It keeps its own state; the hub holds the grids.
class OfflineBrowsing final : public engine::Component {
public:
    std::string_view class_name() const override { return "OfflineBrowsing"; }

    engine::Handle<GameManager> manager;
    engine::Handle<engine::TextLabel> text;
    bool browsing = false;

    // The offline bar's component in the scene, if the scene has one.
    static OfflineBrowsing* of(engine::Scene& scene);

    void browse_saved_pictures();
    // A retry failed while browsing offline: the saved pictures stay on screen.
    void still_offline();
};

}
