// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "protocol/CatalogChanges.h"
#include "protocol/CatalogReader.h"
#include "protocol/Resimler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class GameManager;

// The catalog loader of a main scene: downloads the layout's catalog when the scene loads, turns it
// into picture records held by the controller, has the controller build the home grid, then builds
// the keyword index (its fields below) and the category list, and sets the record count.
class VeritabaniManager final : public engine::Component {
public:
    VeritabaniManager();
    ~VeritabaniManager() override;
    std::string_view class_name() const override { return "VeritabaniManager"; }

    void on_load() override;

    engine::Handle<GameManager> Manager;
    // Shown while the catalog is awaited (set in the scene; may be none).
    engine::Handle<engine::Object> CatalogLoading;
    std::string URl;
    std::string SiteGelenVeri;

    // Keyword index (search/KeywordIndex.cpp).
    std::vector<std::string> TumKeylerListe;
    std::vector<std::string> BenzersizKeyListe;
    std::map<std::string, std::string> AnahtarliListem;
    std::vector<std::string> BenzersizKeyListeKucuk;
    std::vector<std::string> OlusacakKelimeler;
    bool TekseferListele = true;
    std::int32_t AdetAltiniGoremezdenGel = 10;

    engine::Routine SiteVeriGelsin();
    void VerileriOku();
    void GecKapat();
    void KeyleriParcala();
    void KeySay();

private:
    // What a reading on the worker thread works on, shared with it until it is done. The reader
    // keeps its parser from one catalog to the next; the records read go to the controller by
    // swaps, so the lists keep their storage too.
    struct CatalogWork {
        protocol::CatalogReader reader;
        std::string text;
        std::vector<Resimler> records;
        protocol::CatalogReader::Reading reading;
        // Changes to bring `text` (the kept copy) up to date with, and how that went.
        std::optional<protocol::CatalogChanges> changes;
        bool brought_up_to_date = false;
        std::string problem;
        bool out_of_memory = false;
        void read();
    };
    std::shared_ptr<CatalogWork> work_for_next_reading();

    std::shared_ptr<CatalogWork> m_work = std::make_shared<CatalogWork>();
    bool m_work_free = true; // no worker uses m_work
    protocol::CatalogReader::Reading m_reading;
    std::vector<Resimler> m_read;
};

}
