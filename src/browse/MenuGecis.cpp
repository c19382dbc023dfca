// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/MenuGecis.h"

#include "app/GameManager.h"
#include "browse/CubukEfekt.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TriggerArea.h"
#include "platform/store/PrefsStore.h"

namespace lumora {

using namespace engine;

void MenuGecis::on_start()
{
    HareketET = true;
    MevcutAdresNo = 1;
    engine().service<store::PrefsStore>().set_int("MevcutAdresNo", 1);
}

DragReply MenuGecis::on_drag_begin(Vec2 position)
{
    IlkKonum = position;
    return DragReply::PassOn;
}

void MenuGecis::on_drag_end(Vec2 position)
{
    if (!HareketET || !Manager)
        return;
    MevcutAdresNo = Manager->MevcutIDNo;
    SonrakKonum = position;
    currentSwipe = (SonrakKonum - IlkKonum).normalized();
    // A drag that came back to where it began points nowhere: it is no swipe, and must not lock
    // the bar or publish a section that was not entered.
    if (currentSwipe == Vec2 {})
        return;
    bool horizontal = currentSwipe.y > -0.5f && currentSwipe.y < 0.5f;
    if (!horizontal)
        return;
    if (currentSwipe.x < 0) {
        if (MevcutAdresNo >= 3)
            AnlikDeger = 3;
        else
            GirisYap(MevcutAdresNo + 1);
    } else if (currentSwipe.x > 0) {
        if (MevcutAdresNo <= 0)
            AnlikDeger = 0;
        else
            GirisYap(MevcutAdresNo - 1);
    }
    call_later("GecikmeliKapat", 0.5, [this] { GecikmeliKapat(); });
    HareketET = false;
}

void MenuGecis::GirisYap(std::int32_t hedef)
{
    if (hedef < 0 || hedef > 3)
        return;
    Handle<Object> panels[] = { Catagoriy, Home, Popiler, Random };
    Handle<Object> markers[] = { EfektCatagoriy, EfektHome, EfektPopiler, EfektRandom };
    for (int i = 0; i < 4; ++i) {
        if (Object* panel = panels[i].get())
            panel->set_shown(i == hedef);
    }
    if (Begeniler)
        Begeniler->hide();
    if (Select)
        Select->hide();
    // The section entered is the one open behind the viewer now: closing the viewer shows it
    // again, and not a panel chosen by button before the swipe, which would then lie under it.
    Manager->AcikKalacakMenu = panels[hedef];
    switch (hedef) {
    case 0: Manager->KategoriSirala(); break;
    case 1: Manager->ListeKonturol("Hepsi"); break;
    case 2: Manager->ButtonPopilerResimleriVer(); break;
    case 3: Manager->ButtonRasgeleResimleriVer(); break;
    }
    if (cubukEfekt)
        cubukEfekt->HedefeGit(markers[hedef].get());
    AnlikDeger = hedef;
}

void MenuGecis::GecikmeliKapat()
{
    if (Manager)
        Manager->MevcutIDNo = AnlikDeger;
    HareketET = true;
}

void MenuGecis::section_chosen(std::int32_t section)
{
    if (call_pending("GecikmeliKapat"))
        AnlikDeger = section;
}

void MenuGecis::TiklaGelsin()
{
    // A hit test at the pointer, topmost first, against the bodies the engine detects (the grid
    // cells' hit areas, the trigger zones) of the layers in the mask. Plain boxes do not count:
    // the full-screen layers over the sections would otherwise answer every test.
    Vec2 at = engine().input().pointer_position();
    ray = Ray { at, 1000 };
    hitData = RayHit {};
    for (Object* o : Input::objects_at(scene(), at)) {
        bool body = o->has<HitArea>() || o->has<TriggerArea>();
        if (body && o->layer >= 0 && o->layer < 32 && (layerMask & (1u << o->layer))) {
            hitData = RayHit { o, at };
            break;
        }
    }
    log_line(hitData.object ? hitData.object->tag : std::string("resimyok"));
}

}
