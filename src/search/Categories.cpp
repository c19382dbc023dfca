// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The category section: one tile per category keyword of the keyword index, in one of two layouts
// placed in the scene beforehand (a full one for more than 3 categories, a small one otherwise),
// and the all-pictures tiles.
#include "app/GameManager.h"

#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TextLabel.h"
#include "search/KataGori.h"
#include "search/SymbolAddress.h"

namespace lumora {

namespace {

constexpr std::size_t small_layout_limit = 3;

// A layout's container: the parent of its first tile.
Object* container_of(ObjectList const& tiles)
{
    if (tiles.empty() || !tiles.front())
        return nullptr;
    return tiles.front()->parent();
}

void set_label(Object& tile, std::size_t child, std::string text)
{
    if (tile.child_count() <= child)
        return;
    if (auto* label = tile.child(child).get<engine::TextLabel>())
        label->text = std::move(text);
}

}

void GameManager::KatagoriDuzenle(std::int32_t)
{
    std::size_t const n = OlusacakKatagoriler.size();
    bool const full = n > small_layout_limit;
    Object* full_container = container_of(TumKategoriListesi);
    Object* small_container = container_of(TumKategoriListesiAZ);
    if (full_container)
        full_container->set_shown(full);
    if (small_container)
        small_container->set_shown(!full);
    // The section's scroll view moves whichever layout is shown.
    if (Object* shown = full ? full_container : small_container; shown && KategoriBars && KategoriBars->view)
        KategoriBars->view->content = shown;
    KategoriTamamla(full ? TumKategoriListesi : TumKategoriListesiAZ);
    KategoriSirala();
}

void GameManager::KategoriTamamla(ObjectList const& listem)
{
    std::size_t const n = OlusacakKatagoriler.size();
    std::string const& server = engine().service<Settings>().server;
    // Each tile is filled before it is shown, so a tile that comes into view now reads its new
    // keyword and address; a tile already in view whose keyword changes downloads its new symbol.
    for (std::size_t i = 0; i < listem.size(); ++i) {
        Object* tile = listem[i].get();
        if (!tile)
            continue;
        KataGori* category = tile->get<KataGori>();
        bool changed = false;
        if (i < n && i < OlusacakKatagorilerResimSayisi.size()) {
            std::string const& keyword = OlusacakKatagoriler[i];
            set_label(*tile, 0, keyword + " Wallpapers");
            set_label(*tile, 1, std::to_string(OlusacakKatagorilerResimSayisi[i]) + " Wallpapers");
            if (category) {
                std::string address = category_symbol_address(server, UygulamaAdim, keyword);
                changed = category->KeyKategoriAdi != keyword || category->URL != address;
                category->KeyKategoriAdi = keyword;
                category->URL = std::move(address);
            }
        }
        bool const was_active = tile->active();
        tile->set_shown(i < n);
        if (changed && was_active && tile->active())
            category->show_symbol();
    }
}

void GameManager::KategoriSirala()
{
    if (AllPhotoObjeA)
        AllPhotoObjeA->show();
    if (AllPhotoObjeB)
        AllPhotoObjeB->show();
    TekrarHizala(KategoriBars);
}

}
