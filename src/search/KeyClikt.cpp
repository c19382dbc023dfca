// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/KeyClikt.h"

#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "search/Yonetici.h"

namespace lumora {

void KeyClikt::Tikla()
{
    // With neither label set, Key is emptied so the previous tap's keyword is not searched again.
    if (KeyText)
        Key = KeyText->text;
    else if (textTM)
        Key = textTM->text();
    else
        Key.clear();
    // An empty Key is passed on too: AramaBaslat then lists "Hepsi", unless a suggestion is
    // highlighted.
    if (Manager)
        Manager->AramaSonucVeKekTikla(Key);
    log_line("Tiklandi " + Key);
}

void KeyClikt::KeyDogrula()
{
    // Only the slot number is handed over; no search starts.
    if (yonetici)
        yonetici->TagNo = KeyNo;
}

}
