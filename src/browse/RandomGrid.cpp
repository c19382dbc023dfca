// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The random grid: a new selection of the catalog's pictures, drawn without repeats at every entry
// into the section, filled into the fixed pool of cells placed in the scene. The cells' thumbnails
// are then loaded by the section's trigger zone as they come into view.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Scene.h"

namespace lumora {

using namespace engine;

void GameManager::ButtonRasgeleResimleriVer()
{
    if (RasgeleTeksefer)
        return;
    // The zone is shown again once the cells are refilled, so that it reports afresh the cells
    // inside it.
    if (RandomTetikObje)
        RandomTetikObje->hide();
    randomfulliste.clear();
    Anlikrandomliste.clear();
    RasgeleMevcutResimIDListem.clear();

    // The draw takes the catalog's own identifiers, so a collection whose numbering has gaps
    // still fills every cell it draws for and leaves no picture out of the draw.
    for (Resimler const& record : Orjinaldata)
        randomfulliste.push_back(record.ID);
    // Half of the catalog, rounded up, distinct.
    auto& random = engine().service<Random>();
    std::size_t const draws = (randomfulliste.size() + 1) / 2;
    for (std::size_t d = 0; d < draws; ++d) {
        int r = random.range(0, static_cast<int>(randomfulliste.size()));
        Anlikrandomliste.push_back(randomfulliste[static_cast<std::size_t>(r)]);
        randomfulliste.erase(randomfulliste.begin() + r);
    }
    RasgeleMevcutResimIDListem = Anlikrandomliste;

    for (auto const& cell : RandomResimlerListe) {
        if (cell)
            cell->hide();
    }
    // Every thumbnail of the previous selection goes before the new one is built.
    for (auto const& handle : RandomResimlerListe) {
        Object* cell = handle.get();
        if (!cell)
            continue;
        if (auto* tile = cell->get<ImageSelect>()) {
            tile->Dispose();
            tile->BilgilerVerildi = false;
            tile->TekSefer = false;
            // The tile is no longer set up: its cell must not keep the name of its old picture.
            cell->name = "Cell";
        }
        if (auto* view = cell->get<ImageView>())
            cell->remove(*view);
    }
    RasgeleTeksefer = true;
    RandomResimleriOlusturYeni();
}

void GameManager::RandomResimleriOlusturYeni()
{
    NetKonturolEt();
    // Identifiers without a record are passed over, so the filled cells stay together at the start
    // of the grid and each tile's position is its cell's.
    std::size_t next = 0;
    bool bar_to_top = false;
    for (std::size_t i = 0; i < RandomResimlerListe.size(); ++i) {
        Object* cell = RandomResimlerListe[i].get();
        if (!cell)
            continue;
        Resimler const* record = next_known_record(RasgeleMevcutResimIDListem, next, "Random").record;
        if (!record) {
            if (!bar_to_top) {
                TekrarHizala(RandomBars);
                bar_to_top = true;
            }
            // An empty cell carries no tile, so paging in the viewer ends at the last filled one.
            if (auto* tile = cell->get<ImageSelect>())
                cell->remove(*tile);
            cell->hide();
            continue;
        }
        cell->show();
        ImageSelect* tile = &ImageSelect::of_cell(*cell);
        tile->take_picture(*this, *record, static_cast<std::int32_t>(i), &GameManager::RandomResimlerListe);
        // Builds the addresses from the new identifier and adds the picture view with the
        // loading picture.
        tile->StarttaOlcak();
        tile->SelectedMenu = ResimDetayMenu;
        cell->set_scale(1);
    }
    RasgeleTeksefer = false;
    if (RandomTetikObje)
        RandomTetikObje->show();
}

}
