// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The controller's side of the viewer: the position of the open picture, the action controls and
// the detail labels.
#include "app/GameManager.h"
#include "browse/ResimOlay.h"

#include <string>

namespace lumora {

void GameManager::ResimOlayaEtkiEt(std::int32_t Intdeger)
{
    if (OlayScript)
        OlayScript->MevcutResimSiraNO = Intdeger;
}

void GameManager::EylemleriGoster()
{
    for (auto const& control : EylemListesi) {
        if (control)
            control->show();
    }
}

void GameManager::DetaylariOlustur(std::string const& A, std::string const& B, std::string const& C, std::int32_t likes)
{
    if (KeyA)
        KeyA->text = A;
    if (KeyB)
        KeyB->text = B;
    if (KeyC)
        KeyC->text = C;
    if (KeyBegeniSayisi)
        KeyBegeniSayisi->text = std::to_string(likes);
}

}
