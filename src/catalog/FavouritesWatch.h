// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/store/FileWatch.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace lumora {

class GameManager;

// The favourites file as this scene last read or wrote it, and a watch on it: what another
// process (an import, a second window) wrote since is told apart from what this scene did
// (FavouritesFile::merge) and taken in, keeping this scene's own changes. It sits beside the hub,
// whose likes write the file through it.
class FavouritesWatch final : public engine::Component {
public:
    std::string_view class_name() const override { return "FavouritesWatch"; }

    engine::Handle<GameManager> manager;
    std::vector<std::int32_t> on_disk;

    // The watch beside the hub on `object`, if there is one.
    static FavouritesWatch* of(engine::Object& object);

    // Watches `file` from now on.
    void watch(std::filesystem::path const& file);
    // Takes in what another process wrote to the file, keeping this scene's own changes; the
    // liked grid and the heart show the result.
    void read_again();

    void on_frame() override;

private:
    store::FileWatch m_watch;
};

}
