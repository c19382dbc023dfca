// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/TextLabel.h"

#include <string>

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
    // The catalog kept from an earlier start stands in for the server's: without a connection
    // the saved pictures are browsed; after a server error the whole kept catalog is shown. Either
    // way the bar says why, with its retry.
    void show_kept_catalog(bool unreachable, std::string const& cause);

private:
    void keep_only_saved_in_the_index();
};

}
