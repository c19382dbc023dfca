// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The liked-pictures grid: the favourites as tiles, in the order they were liked. Its tiles are
// made for each build and destroyed at the next, and each loads its thumbnail at once.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Scene.h"

namespace lumora {

using namespace engine;

void GameManager::BegenilenResimleriGetir()
{
    bool short_list = Orjinaldatabase.size() < 10;
    Handle<Object> shown = short_list ? BegenilenResimlerAz : BegenilenResimlerKonum;
    Handle<Object> hidden = short_list ? BegenilenResimlerKonum : BegenilenResimlerAz;
    if (hidden)
        hidden->hide();
    if (shown)
        shown->show();
    konum = shown;

    for (auto it = BegenilenResimlerListe.rbegin(); it != BegenilenResimlerListe.rend(); ++it) {
        Object* cell = it->get();
        if (!cell)
            continue;
        if (auto* tile = cell->get<ImageSelect>())
            tile->Dispose();
        cell->destroy();
    }
    BegenilenResimlerListe.clear();

    if (Orjinaldatabase.empty()) {
        if (BegenilenVarmiYokmuTxt) {
            BegenilenVarmiYokmuTxt->text = "No Favorite Pictures!";
            BegenilenVarmiYokmuTxt->object().show();
        }
        return;
    }
    if (BegenilenVarmiYokmuTxt)
        BegenilenVarmiYokmuTxt->object().hide();
    for (std::size_t i = 0; i < Orjinaldatabase.size(); ++i)
        BegenilenResmiOlustur(static_cast<std::int32_t>(i));
}

void GameManager::BegenilenResmiOlustur(std::int32_t sirano)
{
    NetKonturolEt();
    if (sirano < 0 || static_cast<std::size_t>(sirano) >= Orjinaldatabase.size() || !konum)
        return;
    std::int32_t id = Orjinaldatabase[static_cast<std::size_t>(sirano)];
    Resimler const* record = IDILeBul(id);
    // A favourite dropped from the catalog has nothing to show: it is left out, and the tiles are
    // numbered by their place in the grid so that paging in the viewer stays right.
    if (!record) {
        log_line("Favourite not in the catalog, left out: " + std::to_string(id));
        return;
    }

    Object& cell = konum->add_child(std::to_string(record->ID));
    auto& tile = cell.add<ImageSelect>();
    tile.PictureMenu = PictureMenu;
    tile.SelectedMenu = ResimDetayMenu;
    tile.SelecetZoomImage = SelecetZoomImage;
    tile.ImageNO = record->ID;
    tile.BegeniSayisi = record->BegeniSayisi;
    tile.Manager = this;
    tile._KeyA = record->KeyA;
    tile._KeyB = record->KeyB;
    tile._KeyC = record->KeyC;
    BegenilenResimlerListe.emplace_back(&cell);
    tile.mevcutListe = &GameManager::BegenilenResimlerListe;
    tile.SiraNO = static_cast<std::int32_t>(BegenilenResimlerListe.size() - 1);

    auto& view = cell.add<ImageView>();
    view.texture = YukleniyorResmi();
    view.enabled = true;
    view.cover = true;
    view.corner_radius = 8;

    cell.set_scale(1);
    TekrarHizala(BegenilenBars);
    tile.begenilenResim = true;
}

}
