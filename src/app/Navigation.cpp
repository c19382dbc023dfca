// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Moving between sections, closing the viewer back to the section it was opened from, the back
// key, and the switch between the two layouts.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/MenuGecis.h"
#include "browse/ResimOlay.h"
#include "platform/services/share/ShareSheet.h"
#include "search/SearchableDropDown.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/store/PrefsStore.h"

namespace lumora {

using namespace engine;

void GameManager::ResimleriBirak(ObjectList const& liste)
{
    // A copy: releasing never changes the list, but nothing here relies on that.
    ObjectList tiles = liste;
    for (auto const& object : tiles) {
        if (Object* o = object.get()) {
            if (auto* tile = o->get<ImageSelect>())
                tile->Dispose();
        }
    }
}

// Records the section to return to, then acts on the object's exact name: MevcutIDNo becomes 1, 2,
// 3 or 0 and the thumbnails of the other grids are released. A null clears the section and stops
// there; an unknown name is recorded and nothing else happens.
void GameManager::SeciliMenu(Object* Menuobje)
{
    AcikKalacakMenu = Menuobje;
    if (!Menuobje)
        return;
    std::string const name = Menuobje->name;
    if (name == "Home") {
        MevcutIDNo = 1;
        ResimleriBirak(RandomResimlerListe);
        ResimleriBirak(PopilerResimlerListe);
        ListeKonturol("Hepsi");
    } else if (name == "Popular") {
        KeyOtoGonder("");
        MevcutIDNo = 2;
        ResimleriBirak(AnaResimlerListe);
        ResimleriBirak(RandomResimlerListe);
    } else if (name == "Random") {
        KeyOtoGonder("");
        MevcutIDNo = 3;
        ResimleriBirak(AnaResimlerListe);
        ResimleriBirak(PopilerResimlerListe);
    } else if (name == "Category") {
        KeyOtoGonder("");
        MevcutIDNo = 0;
        NormalResim = false;
        ResimleriBirak(RandomResimlerListe);
        ResimleriBirak(PopilerResimlerListe);
        ResimleriBirak(AnaResimlerListe);
        KategoriSirala();
    }
}

// Only records the section: unlike SeciliMenu it releases no thumbnails and leaves MevcutIDNo
// alone.
void GameManager::ElleGirKayitSeciliMenu(Object* Objek)
{
    AcikKalacakMenu = Objek;
    MenuGecis::MevcutAdresNo = 1;
}

// Shows the recorded section again only if the last selected one is still active, then makes the
// two the same; with no section recorded, SelectedMenu becomes empty.
void GameManager::SeciliMenuyuTekrarAC()
{
    if (SelectedMenu && SelectedMenu->active() && AcikKalacakMenu)
        AcikKalacakMenu->show();
    SelectedMenu = AcikKalacakMenu;
}

void GameManager::GeriButtons()
{
    if (KlawyeObje)
        KlawyeObje->hide();
    if (GirilenVeri)
        GirilenVeri->set_text("");
    SeciliMenuyuTekrarAC();
    if (wallpaperUI)
        wallpaperUI->hide();
    if (ResimDetayMenu)
        ResimDetayMenu->hide();
}

bool GameManager::CloseTopmostPanel()
{
    // Closed through its blocker button's click, so whatever that button does on a tap happens
    // here too.
    if (SearchableDropDown* list = ListeAramaScript.get(); list && !list->isContentHidden && list->blockerButton) {
        list->blockerButton->click();
        return true;
    }
    if (OthersPanel && OthersPanel->active()) {
        // The delayed Kapat is cancelled first, or it would run a second time after this direct
        // call.
        cancel_call("Kapat");
        Kapat();
        return true;
    }
    if (wallpaperUI && wallpaperUI->active()) {
        wallpaperUI->hide();
        return true;
    }
    if (services::ShareSheet* sheet = share_sheet.get(); sheet && sheet->is_open()) {
        sheet->cancel();
        return true;
    }
    if (KapatSorMenu && KapatSorMenu->active()) {
        KapatSorMenu->hide();
        return true;
    }
    return false;
}

void GameManager::GeriTusunuDenetle()
{
    Input& input = engine().input();
    if (input.went_down(Key::Escape))
        escape_key();
    if (input.went_down(Key::Back))
        back_key();
}

bool GameManager::close_key_grid()
{
    if (!(KlawyeObje && KlawyeObje->active()))
        return false;
    KlawyeObje->hide();
    if (GirilenVeri)
        GirilenVeri->set_text("");
    return true;
}

// True means the viewer was open, not that it closed: with GeriButtonbool unset it stays, yet the
// key press is used up, so the callers do not go on to the quit question or to quitting.
bool GameManager::close_viewer()
{
    if (!(ResimDetayMenu && ResimDetayMenu->active()))
        return false;
    // The viewer sits on the first child of the panel's first child.
    Object* animator_object = ResimDetayMenu->first_child();
    Object* picture = animator_object ? animator_object->first_child() : nullptr;
    ResimOlay* viewer = picture ? picture->get<ResimOlay>() : nullptr;
    if (viewer && viewer->GeriButtonbool)
        GeriButtons();
    return true;
}

void GameManager::escape_key()
{
    // Checked here although CloseTopmostPanel does it too: close_key_grid runs before that call,
    // and would otherwise take the press while the suggestions are open.
    if (SearchableDropDown* list = ListeAramaScript.get(); list && !list->isContentHidden && list->blockerButton) {
        list->blockerButton->click();
        return;
    }
    // The first call that returns true ends the chain, so one press closes one thing.
    if (close_key_grid() || CloseTopmostPanel() || close_viewer())
        return;
    if (KapatSorMenu)
        KapatSorMenu->show();
}

void GameManager::back_key()
{
    // The back key takes away what lies over the sections first, one press each.
    if (CloseTopmostPanel() || close_viewer())
        return;
    auto* prefs = engine().find_service<store::PrefsStore>();
    // A missing store or value reads as 0, and then the press only asks. With another value the
    // first press closes an open key grid and the next one quits.
    if ((prefs ? prefs->get_int("OylamaDurum", 0) : 0) == 0) {
        if (KapatSorMenu)
            KapatSorMenu->show();
        return;
    }
    if (!close_key_grid())
        engine().quit();
}

// Toggles the layouts: from "Menu" to "Yatay", from any other scene to "Menu".
void GameManager::SahneGecYatay() { engine().scenes().load(engine().active_scene_name() == "Menu" ? "Yatay" : "Menu"); }

void GameManager::SahneGecDikey() { engine().scenes().load("Menu"); }

}
