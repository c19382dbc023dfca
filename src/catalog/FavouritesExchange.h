#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/InputField.h"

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

    void export_favourites();
    void import_favourites();
};

}
