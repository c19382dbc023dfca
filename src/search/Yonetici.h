// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Resimler.h"
#include "platform/engine/Component.h"
#include "platform/engine/InputField.h"
#include "platform/engine/TextLabel.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace json {
class Document;
}

class GameManager;
class ImageSelect;

// The maintainers' keyword editor, present only when the app runs with the editor on. A keyword
// chip chooses the slot (`TagNo`), the maintainer types the new keyword into `GirilenDeger` and
// finishes the edit: the open picture's record and the slot's label change, the keyword script of
// that slot stores it on the server, and the home grid is written out as a catalog file in the
// data folder (the space key writes that file at any time). The app never reads the file back.
//
// Keyword changes carry the maintainer token, read once from the file the settings name; the
// token is sent in the Authorization header and nowhere else, never logged or shown.
class Yonetici final : public engine::Component {
public:
    std::string_view class_name() const override { return "Yonetici"; }

    // The slot being edited: 1 KeyA, 2 KeyB, 3 KeyC; 0 none yet.
    std::int32_t TagNo = 0;
    engine::Handle<engine::InputField> GirilenDeger;
    // The open picture's three keywords.
    engine::Handle<engine::TextLabel> KeyATxt;
    engine::Handle<engine::TextLabel> KeyBTxt;
    engine::Handle<engine::TextLabel> KeyCTxt;
    engine::Handle<GameManager> manager;
    // The keyword of the last edit applied.
    std::string veri;
    // The slot name of the last edit applied ("KeyA", "KeyB", "KeyC"), also its script's name.
    std::string KeyBelge;
    std::string tabloadi;
    // The reference catalog that IlkAdim reads; nothing else uses it.
    std::vector<Resimler> TekKullanimlikResimler;
    std::shared_ptr<json::Document> Data;
    // The records of the last catalog file written.
    std::vector<Resimler> KayitEdilecekResimler;
    // The label colours: the chosen slot's, and the others'.
    engine::Color chosen_color { 255, 170, 64, 255 };
    engine::Color label_color { 236, 238, 244, 255 };

    void on_load() override;
    void on_frame() override;

    // Applies the typed keyword to the chosen slot of the open picture, sends it and writes the
    // catalog file. Nothing at all happens without an open picture that the catalog holds, without
    // a chosen slot, or for a keyword holding ";" or a control character (each says why in one
    // log line): every reply of the scripts is split on ";", so such a keyword would shift the
    // keywords of every later details reply.
    void DuzenlemeBittiGuncelle();
    // Writes the home grid's tiles, in grid order, as a catalog file: "Phone.json" in the data
    // folder in "Menu", "Tablet.json" otherwise, replaced in one step.
    void DataDosyasinaKaydet();
    // Reads the reference catalog from the catalog server into TekKullanimlikResimler.
    void IlkAdim();

    // The catalog file of the active scene.
    std::filesystem::path catalog_file() const;
    // The address of the reference catalog on the catalog server.
    std::string reference_address() const;
    // A keyword the scripts can carry, by the rule the server keeps too (protocol/Keyword.h).
    static bool storable(std::string_view keyword);

    static constexpr std::string_view edit_routine = "ResmiBegenss";
    static constexpr std::string_view reference_routine = "IlkAdim";

private:
    engine::Routine ResmiBegenss();
    engine::Routine ReferansKatalogGelsin();
    void VerileriOku();
    void read_token();
    // The labels follow the open picture, and the chosen slot's label stands out.
    void show_open_picture();

    std::string m_token;
    engine::Handle<ImageSelect> m_shown_tile;
    std::int32_t m_shown_id = 0;
};

}
