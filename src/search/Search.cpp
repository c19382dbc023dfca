// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Keyword search: a search looks the normalised keyword up in the keyword index and fills the home
// grid with its pictures (through the home grid's list step); nothing goes to the server.
#include "app/GameManager.h"

#include "platform/core/Log.h"
#include "platform/core/Trim.h"
#include "platform/text/Casing.h"
#include "search/SearchableDropDown.h"
#include "usecases/PictureSources.h"

namespace lumora {

namespace {

constexpr char const* all_keyword = "Hepsi";

}

void GameManager::AramaKlavyeAc()
{
    if (KlawyeObje)
        KlawyeObje->show();
}

void GameManager::AramaBaslat()
{
    // The option Up and Down moved to in the open suggestion list is what Enter searches.
    if (std::string chosen = ListeAramaScript ? ListeAramaScript->highlighted() : std::string();
        !chosen.empty() && GirilenVeri)
        GirilenVeri->set_text(chosen);
    // Spaces typed around the keyword are not part of it.
    std::string const typed(trim(GirilenVeri ? GirilenVeri->text() : std::string()));
    if (GirilenVeri && typed != GirilenVeri->text())
        GirilenVeri->set_text(typed);
    std::string term = all_keyword;
    if (!typed.empty()) {
        log_line(UpperFirst(typed));
        term = keyword_term(typed);
        log_line(term);
    }
    ListeKonturol(term);
    // The suggestions close with the search (a keyword found is in the field by now, in the form
    // it was searched).
    if (ListeAramaScript)
        ListeAramaScript->CloseList();
    if (AramaSonucObje)
        AramaSonucObje->hide();
    if (KlawyeObje)
        KlawyeObje->hide();
}

void GameManager::AramaSonucVeKekTikla(std::string const& keykey)
{
    if (GirilenVeri)
        GirilenVeri->set_text(keykey);
    if (KlawyeObje)
        KlawyeObje->hide();
    AramaBaslat();
}

void GameManager::AramaBaslatOzel(std::string const& gelenVeriKK)
{
    ListeKonturol(gelenVeriKK.empty() ? std::string(all_keyword) : gelenVeriKK);
}

void GameManager::VeriTextGir(std::string const& otokey)
{
    if (GirilenVeri) {
        GirilenVeri->set_text("");
        GirilenVeri->set_text(otokey);
    }
    if (KlawyeObje)
        KlawyeObje->hide();
}

void GameManager::KeyOtoGonder(std::string const& otokey)
{
    log_line(GirilenVeri ? GirilenVeri->text() : std::string());
    if (GirilenVeri)
        GirilenVeri->set_text(otokey);
}

void GameManager::ARamaIptalOlay()
{
    NormalResim = true;
    ListeKonturol(all_keyword);
    KeyOtoGonder("");
}

std::string GameManager::UpperFirst(std::string const& text) const { return text::upper_first(text); }

}
