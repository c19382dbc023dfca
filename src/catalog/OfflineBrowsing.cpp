// Browsing without a connection: the catalog and the pictures kept in the disk cache from earlier
// runs stand in for the server's, and the grids show only what the cache holds, so no tile waits
// for a picture that cannot come. The offline bar stays up with its retry until the scene reloads.
#include "app/GameManager.h"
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

void GameManager::BrowseSavedPictures()
{
    auto* cache = engine().find_service<store::DiskCache>();
    auto* settings = engine().find_service<Settings>();
    if (!cache || !settings || !layout)
        return;
    OfflineBrowsing = true;
    protocol::Layout const shown = *layout;
    std::erase_if(Orjinaldata, [&](Resimler const& record) {
        return !cache->contains(FavouritePins::picture_url(settings->server, UygulamaAdim, shown,
                                                           protocol::PictureSize::Thumbnail, record.ID));
    });
    OrjinaldataIndex.rebuild(Orjinaldata);
    sayim = static_cast<std::int32_t>(Orjinaldata.size());
    KeepOnlySavedInTheIndex();
    log_line("Browsing " + std::to_string(Orjinaldata.size()) + " saved pictures offline");

    if (InternetYokPanel)
        InternetYokPanel->hide();
    if (OfflineBarText)
        OfflineBarText->text = offline_text(Orjinaldata.size());
    if (OfflineBar)
        OfflineBar->show();
    if (HomeResimKonum)
        HomeResimKonum->show();
    ListeKonturol("Hepsi");
}

// The keyword index and the category counts were made from the whole catalog: a search and a
// category then name only the saved pictures, and each category counts those.
void GameManager::KeepOnlySavedInTheIndex()
{
    std::unordered_set<std::int32_t> saved;
    std::unordered_map<std::string, std::int32_t> slots;
    for (Resimler const& record : Orjinaldata) {
        saved.insert(record.ID);
        for (std::string const* keyword : { &record.KeyA, &record.KeyB, &record.KeyC })
            ++slots[*keyword];
    }
    if (VeritabaniManager* index = Veritabani.get()) {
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
    for (std::size_t i = 0; i < OlusacakKatagoriler.size() && i < OlusacakKatagorilerResimSayisi.size(); ++i)
        OlusacakKatagorilerResimSayisi[i] = slots[OlusacakKatagoriler[i]];
    KategoriTamamla(TumKategoriListesi);
    KategoriTamamla(TumKategoriListesiAZ);
}

// A retry failed while browsing offline: the saved pictures stay on screen.
void GameManager::StillOffline()
{
    if (OfflineBarText)
        OfflineBarText->text = "Still offline: " + offline_text(Orjinaldata.size()).substr(9);
    if (OfflineBar)
        OfflineBar->show();
}

void GameManager::ShowKeptCatalog(bool unreachable, std::string const& cause)
{
    log_line("Catalog: the server " + std::string(unreachable ? "could not be reached" : "answered an error") + " ("
             + cause + "); showing the kept catalog");
    if (unreachable) {
        BrowseSavedPictures();
        if (OfflineBarText)
            OfflineBarText->text = "Server not reached: " + offline_text(Orjinaldata.size()).substr(9);
        return;
    }
    if (OfflineBarText)
        OfflineBarText->text = "Server error (" + cause + "): showing the saved catalog";
    if (OfflineBar)
        OfflineBar->show();
}

}
