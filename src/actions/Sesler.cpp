// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "actions/Sesler.h"

#include "platform/engine/Engine.h"
#include "platform/store/PrefsStore.h"

namespace lumora {

using namespace engine;

void Sesler::on_start()
{
    if (ONSesButtonSelecet)
        ONSesButtonSelecet->hide();
    if (OFFSesButtonSelecet)
        OFFSesButtonSelecet->hide();
    bool sound_on = engine().service<store::PrefsStore>().get_int("SesDurum", 0) == 0;
    show_controls(sound_on);
    set_muted(!sound_on);
    if (AnaSes)
        AnaSes->play();
}

void Sesler::SesOynat()
{
    if (SesCalar)
        SesCalar->play_once(Seslerim);
}

void Sesler::SesAcKapat(bool Olay)
{
    // A muted source drops a click, so turning the sound on unmutes first: the click is heard
    // both ways, as the tap's answer.
    if (Olay)
        set_muted(false);
    SesOynat();
    set_muted(!Olay);
    engine().service<store::PrefsStore>().set_int("SesDurum", Olay ? 0 : 1);
    show_controls(Olay);
}

void Sesler::set_muted(bool muted)
{
    if (AnaSes)
        AnaSes->set_muted(muted);
    if (SesCalar)
        SesCalar->set_muted(muted);
}

void Sesler::show_controls(bool sound_on)
{
    if (ONSesButton)
        ONSesButton->set_shown(sound_on);
    if (OFFSesButton)
        OFFSesButton->set_shown(!sound_on);
}

}
