// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The home grid: which pictures it shows (all of them, or those of one keyword), the tiles taken
// from the pool and returned to it, and the walker that reveals the built tiles one by one.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/TileWindow.h"
#include "usecases/ScriptRequest.h"
#include "catalog/VeritabaniManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/store/Resources.h"
#include "protocol/Layout.h"
#include "search/SearchableDropDown.h"

#include <algorithm>
#include <functional>

namespace lumora {

using namespace engine;

namespace {

// The scene's picture resource of a pair (the portrait one, the landscape one), loaded once into
// `kept`; none in a scene that is neither layout.
gfx::TextureRef const& scene_picture(Component& owner, gfx::TextureRef& kept, bool& looked_up, char const* menu,
                                     char const* yatay)
{
    // Looked up once: a missing file is not looked for again by every tile.
    if (kept || looked_up)
        return kept;
    auto layout = protocol::main_scene_layout(owner.scene().name());
    char const* resource = !layout ? nullptr : *layout == protocol::Layout::Phone ? menu : yatay;
    auto* resources = owner.engine().find_service<store::Resources>();
    if (resource && resources) {
        looked_up = true;
        auto picture = resources->picture(resource);
        if (picture)
            kept = gfx::make_texture(std::move(*picture), true, resource);
    }
    return kept;
}

}

gfx::TextureRef const& GameManager::YukleniyorResmi()
{
    return scene_picture(*this, YukleniyorTexture, loading_picture_looked_up, "Images/Yukleniyor",
                         "Images/Yukleniyor2");
}

gfx::TextureRef const& GameManager::CouldNotLoadPicture()
{
    return scene_picture(*this, CouldNotLoadTexture, could_not_load_looked_up, "Images/CouldNotLoad",
                         "Images/CouldNotLoad2");
}

namespace {

// A cell back to the pool: its tile released and removed, its picture view removed, its name
// that of a cell with no picture (it takes an identifier again when it is set up).
void return_to_pool(Object& cell, Object& pool)
{
    if (auto* tile = cell.get<ImageSelect>()) {
        tile->Dispose();
        cell.remove(*tile);
    }
    if (auto* view = cell.get<ImageView>())
        cell.remove(*view);
    cell.name = "Cell";
    cell.set_parent(pool);
}

}

void GameManager::HavuzaGeriVer()
{
    if (!Havuz)
        return;
    // A windowed grid has cells only where it holds them, and hands those back last first.
    if (HomeWindow && HomeWindow->serves(AnaResimlerListe)) {
        HomeWindow->close();
        return;
    }
    for (auto it = AnaResimlerListe.rbegin(); it != AnaResimlerListe.rend(); ++it) {
        if (Object* cell = it->get())
            return_to_pool(*cell, *Havuz);
    }
}

ImageSelect* GameManager::TileAt(ObjectList const& list, std::int32_t position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= list.size())
        return nullptr;
    Object* cell = list[static_cast<std::size_t>(position)].get();
    if (!cell && HomeWindow && HomeWindow->serves(list))
        cell = HomeWindow->cell_at(static_cast<std::size_t>(position));
    return cell ? cell->get<ImageSelect>() : nullptr;
}

void GameManager::BindHomeTile(Object& cell, std::size_t position)
{
    std::int32_t id = IDAnaListe[position];
    Resimler const* record = IDILeBul(id);
    auto& tile = cell.add<ImageSelect>();
    tile.Manager = this;
    tile.ImageNO = record ? record->ID : id;
    tile.BegeniSayisi = 0;
    if (record) {
        tile._KeyA = record->KeyA;
        tile._KeyB = record->KeyB;
        tile._KeyC = record->KeyC;
        tile.KucukBoyURL = record->KucukUrl;
        tile.BuyukBoyURl = record->OrjinalUrl;
    }
    tile.SiraNO = static_cast<std::int32_t>(position);
    tile.mevcutListe = &GameManager::AnaResimlerListe;
    tile.SelectedMenu = ResimDetayMenu;
}

void GameManager::ConnectHomeWindow()
{
    if (!HomeWindow)
        return;
    HomeWindow->pool = Havuz;
    HomeWindow->make_cell = [](Object& parent) -> Object& { return make_tile_cell(parent); };
    HomeWindow->bind = [this](Object& cell, std::size_t position) { BindHomeTile(cell, position); };
    HomeWindow->unbind = [this](Object& cell) {
        if (Havuz)
            return_to_pool(cell, *Havuz);
        else
            cell.destroy();
    };
    HomeWindow->kept = [this]() -> std::optional<std::size_t> {
        ImageSelect* open = SeciliResim.get();
        if (!open || open->mevcutListe != &GameManager::AnaResimlerListe || open->SiraNO < 0)
            return std::nullopt;
        return static_cast<std::size_t>(open->SiraNO);
    };
}

void GameManager::ListeKonturol(std::string const& keyadi)
{
    // A later list choice wins over the return to all pictures still pending from a notice, and
    // the notice goes with it: left up, it would cover the new grid and swallow its taps.
    cancel_call("GecgeriVer");
    if (KeyyokObje)
        KeyyokObje->hide();
    if (!AnaResimlerListe.empty()) {
        HavuzaGeriVer();
        AnaResimlerListe.clear();
    }
    if (keyadi == "Hepsi") {
        NormalResim = true;
        // The field named the keyword whose pictures were shown; with every picture back it goes.
        if (ListeAramaScript)
            ListeAramaScript->ForgetSearched();
        ResimleriVer();
        log_line("Hepsi Yenilendi.");
        return;
    }
    NormalResim = false;
    KayittanOzelIstek(keyadi);
    log_line(std::string("NormalResim   ") + (NormalResim ? "True" : "False"));
}

void GameManager::KayittanOzelIstek(std::string const& anahtar)
{
    anlikKategoriToplamID.clear();
    VeritabaniManager* index = Veritabani.get();
    if (IsIndexedKeyword(anahtar)) {
        auto found = index->AnahtarliListem.find(anahtar);
        if (found != index->AnahtarliListem.end()) {
            for (auto const& piece : ScriptRequest::split_reply(found->second)) {
                // The joined list may end with ";" or hold an empty piece: only numbers count.
                if (auto id = ScriptRequest::parse_int32(piece))
                    anlikKategoriToplamID.push_back(*id);
            }
        }
        if (KeyyokObje)
            KeyyokObje->hide();
        NormalResim = false;
        ResimleriVer();
        // The field names the keyword whose pictures are shown, as the list step found it.
        if (ListeAramaScript)
            ListeAramaScript->ShowSearched(anahtar);
        return;
    }
    if (KeyyokObje)
        KeyyokObje->show();
    call_later("GecgeriVer", 3, [this] { GecgeriVer(); });
}

bool GameManager::IsIndexedKeyword(std::string const& keyword) const
{
    VeritabaniManager const* index = Veritabani.get();
    return index
        && std::find(index->BenzersizKeyListe.begin(), index->BenzersizKeyListe.end(), keyword)
        != index->BenzersizKeyListe.end();
}

void GameManager::GecgeriVer()
{
    ListeKonturol("Hepsi");
    if (KeyyokObje)
        KeyyokObje->hide();
    if (GirilenVeri)
        GirilenVeri->set_text("");
}

void GameManager::ResimleriVer()
{
    NetKonturolEt();
    // The tiles are the callers' to return; a windowed list's cells, though, are bound to the
    // positions of the list cleared here, so they go back now (a build called without a return
    // first, as after a catalog read).
    if (HomeWindow && HomeWindow->serves(AnaResimlerListe))
        HomeWindow->close();
    IDAnaListe.clear();
    AnaResimlerListe.clear();
    Miktar = 0;
    if (NormalResim) {
        for (auto const& record : Orjinaldata)
            IDAnaListe.push_back(record.ID);
    } else {
        IDAnaListe = anlikKategoriToplamID;
    }
    // Highest identifier first. A catalog mostly comes in identifier order, one way or the other:
    // a list in order already is only turned round, or left as it is, in linear time.
    if (!std::is_sorted(IDAnaListe.begin(), IDAnaListe.end(), std::greater<>())) {
        if (!std::is_sorted(IDAnaListe.begin(), IDAnaListe.end()))
            std::sort(IDAnaListe.begin(), IDAnaListe.end());
        std::reverse(IDAnaListe.begin(), IDAnaListe.end());
    }

    if (layout == protocol::Layout::Phone)
        SigacakSayi = 9;
    else if (layout == protocol::Layout::Tablet)
        SigacakSayi = 2;

    bool long_list = IDAnaListe.size() > static_cast<std::size_t>(SigacakSayi);
    Object* container = (long_list ? HomeResimKonum : HomeResimKonumAZ).get();
    if (long_list && HomeWindow && !IDAnaListe.empty()) {
        // A long list: cells only for the rows in view, each set up as below; the others come
        // in as the grid scrolls to them.
        HomeResimKonum->show();
        if (HomeResimKonumAZ)
            HomeResimKonumAZ->hide();
        ConnectHomeWindow();
        HomeWindow->open(AnaResimlerListe, IDAnaListe.size());
        Miktar = static_cast<std::int32_t>(IDAnaListe.size());
        TekrarHizala();
        HomeWindow->keep_window();
    }
    for (std::size_t i = 0; !(long_list && HomeWindow) && i < IDAnaListe.size(); ++i) {
        // When the pool runs out, another cell of the same form is made: no picture is left out.
        Object* cell = Havuz ? Havuz->first_child() : nullptr;
        if (!cell && container)
            cell = &make_tile_cell(*container);
        if (!cell || !container)
            break;
        cell->set_parent(*container);
        if (long_list) {
            HomeResimKonum->show();
            if (HomeResimKonumAZ)
                HomeResimKonumAZ->hide();
        } else {
            HomeResimKonumAZ->show();
            if (HomeResimKonum)
                HomeResimKonum->hide();
        }

        AnaResimlerListe.emplace_back(cell);
        BindHomeTile(*cell, i);
        ++Miktar;

        if (i + 1 == IDAnaListe.size())
            TekrarHizala();
    }
    Miktar = -1;
    restart_routine("KatagoriResimleriTektekVer", KatagoriResimleriTektekVer());
    if (layout == protocol::Layout::Tablet)
        call_later("TekrarHizala", 0.1, [this] { TekrarHizala(); });
}

void GameManager::IlkOlusumElle()
{
    tabloadi = ScriptRequest::table_for_view(UygulamaAdim, OyunGorunum);
    // A rebuild over a grid that is shown would leave its tiles behind in the container beside the
    // new ones: they go back to the pool first, as for any other list change.
    if (!AnaResimlerListe.empty()) {
        HavuzaGeriVer();
        AnaResimlerListe.clear();
    }
    ResimleriVer();
}

void GameManager::TekrarHizala() { TekrarHizala(Bars); }

void GameManager::TekrarHizala(Handle<engine::ScrollBar> const& bar)
{
    scene().update_layout();
    if (bar)
        bar->set_value(1);
    scene().update_layout();
}

GameManager::KnownRecord GameManager::next_known_record(std::vector<std::int32_t> const& ids, std::size_t& next,
                                                        std::string_view grid)
{
    while (next < ids.size()) {
        std::size_t const position = next;
        std::int32_t const id = ids[next++];
        if (Resimler const* record = IDILeBul(id))
            return { record, position };
        log_line(std::string(grid) + " picture " + std::to_string(id) + " is not in the catalog; passed over");
    }
    return {};
}

Resimler* GameManager::IDILeBul(std::int32_t id) { return OrjinaldataIndex.find(Orjinaldata, id); }

Routine GameManager::KatagoriResimleriTektekVer()
{
    for (;;) {
        ++Miktar;
        co_await wait_seconds(0.01);
        if (Miktar < 0 || static_cast<std::size_t>(Miktar) >= AnaResimlerListe.size())
            co_return;
        OBjes = AnaResimlerListe[static_cast<std::size_t>(Miktar)];
        if (Miktar == 0) {
            TekrarHizala();
            if (TetikleyiciObje)
                TetikleyiciObje->show();
        }
        if (OBjes)
            OBjes->set_scale(1);
        if (static_cast<std::size_t>(Miktar) + 1 == AnaResimlerListe.size())
            co_return;
    }
}

}
