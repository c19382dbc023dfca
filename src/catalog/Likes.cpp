// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Likes and favourites: the heart of the open picture, liking and unliking it (the favourites list
// and its file, and the server's like counter), and the like request.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "catalog/FavouritesWatch.h"
#include "catalog/PinFavourites.h"
#include "usecases/FavouritesFile.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/json/Writer.h"
#include "platform/net/WebClient.h"
#include "platform/store/Files.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "protocol/Scripts.h"
#include "platform/store/Folders.h"
#include "platform/store/PendingWrites.h"

namespace lumora {

using namespace engine;

namespace {

// Identifiers are positive: a 0 in the list never makes a picture a favourite.
bool is_favourite(FavouriteList const& favourites, std::int32_t id) { return id != 0 && favourites.contains(id); }

// What a user reads when the favourites cannot be saved.
std::string cannot_save_notice(store::FileError error)
{
    switch (error) {
    case store::FileError::DiskFull: return "Cannot save favourites: the disk is full";
    case store::FileError::ReadOnly: return "Cannot save favourites: the disk is read-only";
    default: return "Cannot save favourites: the file cannot be written";
    }
}

// What a user reads when the favourites cannot be saved, once at the first failure of a run of them.
void tell_not_saved(Engine& engine, std::filesystem::path const& file, store::FileError error, bool failing_already,
                    bool pending)
{
    log_line("Favourites not written: " + file.string() + " (" + store::to_string(error) + ")"
             + (pending ? "; kept in memory until the disk takes them" : ""));
    if (failing_already)
        return;
    if (auto* notices = engine.find_service<services::NoticeBoard>())
        notices->show(cannot_save_notice(error));
}

}

void GameManager::ResimBegenildimiKontrol()
{
    ImageSelect* selected = SeciliResim.get();
    if (!selected)
        return;
    if (KalpImages)
        KalpImages->texture = is_favourite(Orjinaldatabase, selected->ImageNO) ? KalpVar : KalpYok;
    FavoriyiTekrarGunclele();
}

void GameManager::ResmiBegen()
{
    ImageSelect* selected = SeciliResim.get();
    if (!selected)
        return;
    std::int32_t id = selected->ImageNO;
    if (is_favourite(Orjinaldatabase, id)) {
        if (OyunAdiTxt)
            OyunAdiTxt->text = "No likes!";
        if (KalpImages)
            KalpImages->texture = KalpYok;
        log_line("Zaten Favorilerde Ekli");
        start_routine("ResmiBegenss", ResmiBegenss(id, 0));
        Orjinaldatabase.remove_first(id);
    } else {
        Orjinaldatabase.push_back(id);
        if (KalpImages)
            KalpImages->texture = KalpVar;
        if (OyunAdiTxt)
            OyunAdiTxt->text = "Like";
        start_routine("ResmiBegenss", ResmiBegenss(id, 1));
    }
    FavoriyiTekrarGunclele();
}

void GameManager::ResmiBegenmektenVazgec()
{
    ImageSelect* selected = SeciliResim.get();
    if (!selected)
        return;
    std::int32_t id = selected->ImageNO;
    // Only a like that happened is taken back: the server's count and the shown count stay as
    // they are for a picture that was never a favourite.
    if (is_favourite(Orjinaldatabase, id)) {
        start_routine("ResmiBegenss", ResmiBegenss(id, 0));
        Orjinaldatabase.remove_first(id);
    } else {
        log_line("Zaten Favorilerd");
    }
    FavoriyiTekrarGunclele();
}

// Every write merges with the file as it is now, under its lock: an import or another window that
// wrote since keeps its change, and this scene takes it in. An atomic replace: a crash leaves the old
// list or the new one. When the disk refuses it, the list stays in memory (the next write, a scene
// read and the quit try it again).
void GameManager::FavoriyiTekrarGunclele()
{
    char const* name = favourites_file();
    auto* folders = engine().find_service<store::Folders>();
    if (!name || !folders)
        return;
    std::filesystem::path const file = folders->data / name;
    auto* pending = engine().find_service<store::PendingWrites>();
    bool const failing_already = pending && pending->kept(file);
    std::vector<std::int32_t> const mine = Orjinaldatabase.ids();
    auto write = [pending](std::filesystem::path const& path, std::string content) {
        return pending ? pending->write(path, std::move(content)) : store::write_file_atomic(path, content);
    };
    FavouritesWatch* watch = FavouritesWatch::of(object());
    std::vector<std::int32_t> const last_read = watch ? watch->on_disk : std::vector<std::int32_t> {};
    auto written = FavouritesFile::update(
        file, [&](std::vector<std::int32_t>& disk) { FavouritesFile::merge(disk, last_read, mine); }, write);
    if (!written) {
        tell_not_saved(engine(), file, written.error(), failing_already, pending != nullptr);
        pin_favourites(*this);
        return;
    }
    if (watch)
        watch->on_disk = *written;
    if (*written != mine) {
        Orjinaldatabase.assign(*written);
        show_favourites_changed();
    }
    pin_favourites(*this);
}

void GameManager::show_favourites_changed()
{
    if (ImageSelect* selected = SeciliResim.get(); selected && KalpImages)
        KalpImages->texture = is_favourite(Orjinaldatabase, selected->ImageNO) ? KalpVar : KalpYok;
    bool liked_shown = (BegenilenResimlerKonum && BegenilenResimlerKonum->active())
        || (BegenilenResimlerAz && BegenilenResimlerAz->active());
    if (liked_shown)
        BegenilenResimleriGetir();
}

Routine GameManager::ResmiBegenss(std::int32_t ResimID, std::int32_t BegenDurum)
{
    tabloadi = ScriptRequest::table_for_view(UygulamaAdim, OyunGorunum);
    ScriptRequest script(BegenDurum == 0 ? protocol::scripts::unlike : protocol::scripts::like, tabloadi);
    script.field("ID", std::int64_t { ResimID });
    auto* settings = engine().find_service<Settings>();
    auto* web = engine().find_service<net::WebClient>();
    if (!settings || !web)
        co_return;
    BegenUrl = ScriptRequest::address(settings->server, script.script());
    // The picture this like is about; the count it shows changes at once, before the request.
    Handle<ImageSelect> liked = SeciliResim;
    if (liked)
        liked->BegeniSayisi += BegenDurum == 0 ? -1 : 1;
    net::WebRequestRef request = script.send(*web, settings->server);
    co_await wait_for(request);
    ScriptRequest::split_reply(request->text());
    // The viewer's labels follow the picture that is open: a reply for a picture paged away from,
    // or for a tile that is gone, changes nothing on screen.
    if (liked && SeciliResim.get() == liked.get())
        liked->DetayVerileriISLE();
}

}
