// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Browsing without a connection: the catalog and the pictures kept in the disk cache from earlier
// runs stand in for the server's, and the grids show only what the cache holds, so no tile waits
// for a picture that cannot come. The offline bar stays up with its retry until the scene reloads.
#include "catalog/OfflineBrowsing.h"

#include "app/GameManager.h"
#include "platform/engine/Scene.h"
#include "usecases/FavouritePins.h"
#include "catalog/VeritabaniManager.h"
#include "usecases/ScriptRequest.h"

#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TextLabel.h"
#include "platform/store/DiskCache.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace lumora {

namespace {

std::string offline_text(std::size_t pictures)
{
    return "Offline: " + std::to_string(pictures) + (pictures == 1 ? " saved picture" : " saved pictures");
}

}

OfflineBrowsing* OfflineBrowsing::of(engine::Scene& scene)
{
    engine::Object* bar = scene.find_any("OfflineBar");
    return bar ? bar->get<OfflineBrowsing>() : nullptr;
}

void OfflineBrowsing::browse_saved_pictures()
{
    GameManager* m = manager.get();
    auto* cache = engine().find_service<store::DiskCache>();
    auto* settings = engine().find_service<Settings>();
    if (!m || !cache || !settings || !m->layout)
        return;
    browsing = true;
    protocol::Layout const shown = *m->layout;
    std::erase_if(m->Orjinaldata, [&](Resimler const& record) {
        return !cache->contains(FavouritePins::picture_url(settings->server, m->UygulamaAdim, shown,
                                                           protocol::PictureSize::Thumbnail, record.ID));
    });
    m->OrjinaldataIndex.rebuild(m->Orjinaldata);
    m->sayim = static_cast<std::int32_t>(m->Orjinaldata.size());
    keep_only_saved_in_the_index();
    log_line("Browsing " + std::to_string(m->Orjinaldata.size()) + " saved pictures offline");

    if (m->InternetYokPanel)
        m->InternetYokPanel->hide();
    if (text)
        text->text = offline_text(m->Orjinaldata.size());
    object().show();
    if (m->HomeResimKonum)
        m->HomeResimKonum->show();
    m->ListeKonturol("Hepsi");
}

void OfflineBrowsing::still_offline()
{
    GameManager* m = manager.get();
    if (text && m)
        text->text = "Still offline: " + offline_text(m->Orjinaldata.size()).substr(9);
    object().show();
}

// The keyword index and the category counts were made from the whole catalog: a search and a
// category then name only the saved pictures, and each category counts those.
void OfflineBrowsing::keep_only_saved_in_the_index()
{
    GameManager* m = manager.get();
    if (!m)
        return;
    std::unordered_set<std::int32_t> saved;
    std::unordered_map<std::string, std::int32_t> slots;
    for (Resimler const& record : m->Orjinaldata) {
        saved.insert(record.ID);
        for (std::string const* keyword : { &record.KeyA, &record.KeyB, &record.KeyC })
            ++slots[*keyword];
    }
    if (VeritabaniManager* index = m->Veritabani.get()) {
        for (auto& [keyword, ids] : index->AnahtarliListem) {
            std::string kept;
            for (auto const& piece : ScriptRequest::split_reply(ids)) {
                auto id = ScriptRequest::parse_int32(piece);
                if (id && saved.contains(*id))
                    kept += (kept.empty() ? "" : ";") + std::to_string(*id);
            }
            ids = std::move(kept);
        }
    }
    for (std::size_t i = 0; i < m->OlusacakKatagoriler.size() && i < m->OlusacakKatagorilerResimSayisi.size(); ++i)
        m->OlusacakKatagorilerResimSayisi[i] = slots[m->OlusacakKatagoriler[i]];
    m->KategoriTamamla(m->TumKategoriListesi);
    m->KategoriTamamla(m->TumKategoriListesiAZ);
}

void OfflineBrowsing::show_kept_catalog(bool unreachable, std::string const& cause)
{
    log_line("Catalog: the server " + std::string(unreachable ? "could not be reached" : "answered an error") + " ("
             + cause + "); showing the kept catalog");
    if (unreachable) {
        browse_saved_pictures();
        if (text && manager)
            text->text = "Server not reached: " + offline_text(manager->Orjinaldata.size()).substr(9);
        return;
    }
    if (text)
        text->text = "Server error (" + cause + "): showing the saved catalog";
    object().show();
}

}
