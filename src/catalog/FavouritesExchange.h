// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Routine.h"

#include <filesystem>

namespace lumora {

class GameManager;

// Favourites that travel, on the More panel's favourites row: "Export" writes the shown layout's
// favourites to the file named in the field as a favourites document, "Import" merges one in. It
// keeps its own state (the field); the hub holds the favourites themselves.
class FavouritesExchange final : public engine::Component {
public:
    std::string_view class_name() const override { return "FavouritesExchange"; }

    engine::Handle<GameManager> manager;
    // The file to export to and import from ("~/" stands for the home folder).
    engine::Handle<engine::InputField> path;

    // The file an Export found there already: a second Export to it replaces it (the field is
    // Import's too, so a file brought from another machine is not lost to one press).
    std::filesystem::path to_replace;

    void export_favourites();
    void import_favourites();

private:
    // Reads the file on a worker thread (it may be large), then merges it.
    engine::Routine import_file(std::filesystem::path file);
};

}
