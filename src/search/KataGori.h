// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ImageView.h"

#include <string>

namespace lumora {

class GameManager;

// A tile of the category section: a keyword's symbol picture with a title line ("Sea Wallpapers")
// and a count line ("12 Wallpapers") as its first two children. The all-pictures tiles carry it
// too, with the keyword "Hepsi". Every time the tile comes into view it downloads its symbol again;
// a tile that leaves the view stops its download but keeps the symbol it shows (a shared texture,
// one per tile), so a reopened section shows its symbols at once, also when this showing's
// download fails.
class KataGori final : public engine::Component {
public:
    std::string_view class_name() const override { return "KataGori"; }

    engine::Handle<GameManager> Manager;
    engine::Handle<engine::ImageView> ThisImage;
    std::string KeyKategoriAdi;
    std::string URL;

    void on_shown() override { show_symbol(); }

    // The on-show step: takes the tile's image view and starts the symbol download (and, on the
    // all-pictures tile, writes the catalog size). Also run for a tile in view whose keyword changes.
    void show_symbol();

    // The tap handler: fills the home grid with the tile's keyword (every picture for "Hepsi").
    void KatagoriAdiDegis();

private:
    engine::Routine BuyukboyResmiIndira(std::string MediaUrl, engine::Handle<engine::ImageView> Rawimagem);
    std::string all_pictures_address() const;
    // The address whose symbol the view shows (empty while it shows none).
    std::string m_shown_address;
};

}
