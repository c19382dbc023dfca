// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/KataGori.h"
#include "usecases/CacheUse.h"

#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PictureFit.h"
#include "platform/engine/Object.h"
#include "platform/engine/TextLabel.h"
#include "platform/net/WebClient.h"
#include "search/SymbolAddress.h"

namespace lumora {

namespace {

constexpr char const* download_routine = "BuyukboyResmiIndira";
constexpr char const* all_keyword = "Hepsi";

// Both are checked, since the texture is assigned to the view without a further test.
bool delivered(net::WebRequest const& request) { return request.error() == net::WebError::None && request.texture(); }

}

std::string KataGori::all_pictures_address() const
{
    std::string identity = Manager ? Manager->UygulamaAdim : std::string();
    return all_pictures_symbol_address(engine().service<Settings>().server, identity);
}

void KataGori::show_symbol()
{
    ThisImage = object().get<engine::ImageView>();
    bool const all = KeyKategoriAdi == all_keyword;
    std::string const address = all ? all_pictures_address() : URL;
    // A symbol kept from an earlier showing stays up while it is fetched again; one of another
    // keyword (the tile was filled anew) goes at once.
    if (address != m_shown_address) {
        m_shown_address.clear();
        if (ThisImage)
            ThisImage->texture.reset();
    }
    restart_routine(download_routine, BuyukboyResmiIndira(address, ThisImage));
    if (all && object().child_count() > 1) {
        if (auto* count = object().child(1).get<engine::TextLabel>())
            count->text = std::to_string(Manager ? Manager->sayim : 0) + " Wallpapers";
    }
}

engine::Routine KataGori::BuyukboyResmiIndira(std::string MediaUrl, engine::Handle<engine::ImageView> Rawimagem)
{
    auto& web = engine().service<net::WebClient>();
    gfx::Fit const fit = Rawimagem ? engine::picture_fit(Rawimagem->object()) : engine::picture_fit(object());
    auto request = web.get_texture_cached(MediaUrl, fit, CacheUse::pictures);
    co_await engine::wait_for(request);
    std::string const fallback = all_pictures_address();
    // The "Hepsi" tile already asked for this address, so it makes no second request.
    if (!delivered(*request) && MediaUrl != fallback) {
        // One fallback per showing: a server that is down or lacks the file is not asked again and
        // again while the tile stays in view.
        request = web.get_texture_cached(fallback, fit, CacheUse::pictures);
        co_await engine::wait_for(request);
    }
    if (!delivered(*request)) {
        log_line("Category symbol not downloaded: " + fallback + " (" + request->error_text() + "), asked for "
                 + MediaUrl);
        // After a failure the picture stays if it was loaded for this same address.
        if (Rawimagem && m_shown_address != MediaUrl)
            Rawimagem->texture.reset();
        co_return;
    }
    if (Rawimagem) {
        Rawimagem->texture = request->texture();
        // The requested address is stored even when the fallback arrived, so the next showing
        // keeps that picture up while the keyword's own symbol is tried again.
        m_shown_address = MediaUrl;
    }
}

void KataGori::KatagoriAdiDegis()
{
    if (!Manager)
        return;
    GameManager& manager = *Manager;
    manager.MevcutIDNo = 1;
    // "Hepsi" skips this text step but is still passed to ListeKonturol.
    if (KeyKategoriAdi != all_keyword)
        manager.VeriTextGir(KeyKategoriAdi);
    manager.ListeKonturol(KeyKategoriAdi);
}

}
