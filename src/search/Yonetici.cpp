// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/Yonetici.h"

#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/core/Trim.h"
#include "platform/engine/Engine.h"
#include "platform/json/Document.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"
#include "protocol/CatalogRecords.h"
#include "protocol/Keyword.h"
#include "protocol/Layout.h"
#include "protocol/Scripts.h"

#include <optional>

namespace lumora {

using namespace engine;

namespace {

// A token is one line.
constexpr std::uint64_t max_token_file_bytes = 64 * 1024;

// "D\uFFFDzenleme bitti" and its kin carry the replacement character, as the log has always shown them.
constexpr char const* replacement = "\xEF\xBF\xBD";

// Indexed by TagNo - 1, so slot 2 gives "KeyB". ResmiBegenss builds the script name from it, and
// the check below breaks the build if the two lists drift apart.
constexpr char const* slot_names[] = { "KeyA", "KeyB", "KeyC" };
// A slot's script is its name and ".php": the names the server dispatches on.
static_assert(protocol::scripts::keyword[0] == "KeyA.php" && protocol::scripts::keyword[1] == "KeyB.php"
              && protocol::scripts::keyword[2] == "KeyC.php");

// Both the transport and the status must be good: 204 passes, while 304 or 403 fails even when the
// reply arrived whole.
bool succeeded(net::WebRequest const& request)
{
    return request.error() == net::WebError::None && request.status() >= 200 && request.status() <= 299;
}

// Why the server did not store a keyword, in words a maintainer can act on.
std::string not_stored_reason(net::WebRequest const& request)
{
    std::string status = "HTTP " + std::to_string(request.status());
    // Tested before the status codes, since a request that got no answer has no status worth
    // reporting; a status of 0 counts as no answer too.
    if (request.error() == net::WebError::Network || request.error() == net::WebError::Aborted || request.status() == 0)
        return "no answer from the server ("
            + (request.error_text().empty() ? std::string("no reply") : request.error_text()) + ")";
    if (request.status() == 403)
        return "the server refused the maintainer token (" + status + ")";
    if (request.status() == 400)
        return "the server refused the keyword (" + status + ")";
    // Any other status is given as its bare number, for example "HTTP 500".
    return status;
}

}

bool Yonetici::storable(std::string_view keyword) { return protocol::is_storable_keyword(keyword); }

// The token is read at load and kept, so a token file changed later has no effect until the
// component is loaded again.
void Yonetici::on_load() { read_token(); }

void Yonetici::read_token()
{
    std::string const& file = engine().service<Settings>().maintainer_token_file;
    // Each way of ending up without a token is only logged. The editor stays usable, and
    // ResmiBegenss then sends its request without the Authorization header.
    if (file.empty()) {
        log_line("Keyword editor: no maintainer token file is set, so the server will refuse keyword changes");
        return;
    }
    auto content = store::read_file(file, max_token_file_bytes);
    if (!content) {
        log_line("Keyword editor: the maintainer token file " + file + " cannot be read ("
                 + store::to_string(content.error()) + "), so the server will refuse keyword changes");
        return;
    }
    // A line break at the end of the file must not become part of the header value.
    m_token = trim(*content);
    if (m_token.empty())
        log_line("Keyword editor: the maintainer token file " + file
                 + " is empty, so the server will refuse keyword changes");
}

void Yonetici::on_frame()
{
    if (engine().input().went_down(Key::Space))
        DataDosyasinaKaydet();
    show_open_picture();
}

void Yonetici::show_open_picture()
{
    TextLabel* labels[] = { KeyATxt.get(), KeyBTxt.get(), KeyCTxt.get() };
    // The colours are set on every frame, so a change of TagNo shows at once; with TagNo 0 no
    // label stands out.
    for (int slot = 0; slot < 3; ++slot) {
        if (labels[slot])
            labels[slot]->color = TagNo == slot + 1 ? chosen_color : label_color;
    }
    ImageSelect* tile = manager ? manager->SeciliResim.get() : nullptr;
    // The texts are rewritten only when another picture is open. The id is compared as well as the
    // tile, because the same tile can come to hold a different picture. With no picture open the
    // labels keep their last texts.
    if (!tile || (tile == m_shown_tile.get() && tile->ImageNO == m_shown_id))
        return;
    m_shown_tile = tile;
    m_shown_id = tile->ImageNO;
    // The record is what an edit changes, so the labels show it; a picture without one shows the
    // tile's keywords.
    Resimler const* record = manager->IDILeBul(tile->ImageNO);
    std::string const* keys[] = { record ? &record->KeyA : &tile->_KeyA, record ? &record->KeyB : &tile->_KeyB,
                                  record ? &record->KeyC : &tile->_KeyC };
    for (int slot = 0; slot < 3; ++slot) {
        if (labels[slot])
            labels[slot]->text = *keys[slot];
    }
}

// All the checks come before the first change, so a refused edit leaves the record, the label and
// the server as they were.
void Yonetici::DuzenlemeBittiGuncelle()
{
    std::string typed = GirilenDeger ? GirilenDeger->text() : std::string();
    ImageSelect* open = manager ? manager->SeciliResim.get() : nullptr;
    if (!open) {
        log_line("Keyword edit not applied: no picture is open");
        return;
    }
    Resimler* record = manager->IDILeBul(open->ImageNO);
    if (!record) {
        log_line("Keyword edit not applied: picture " + std::to_string(open->ImageNO) + " is not in the catalog");
        return;
    }
    // TagNo is a public field and indexes three-element arrays below as TagNo - 1, so anything
    // outside 1 to 3 has to stop here.
    if (TagNo < 1 || TagNo > 3) {
        log_line("Keyword edit not applied: no keyword slot is chosen (tap one of the picture's keywords first)");
        return;
    }
    if (!storable(typed)) {
        log_line("Keyword edit not applied: a keyword cannot hold \";\", a control character or broken UTF-8");
        return;
    }
    // ResmiBegenss takes no arguments and reads veri and KeyBelge, so both must be set before the
    // routine is started.
    veri = typed;
    KeyBelge = slot_names[TagNo - 1];
    Handle<TextLabel> const* labels[] = { &KeyATxt, &KeyBTxt, &KeyCTxt };
    std::string* fields[] = { &record->KeyA, &record->KeyB, &record->KeyC };
    if (TextLabel* label = labels[TagNo - 1]->get())
        label->text = veri;
    *fields[TagNo - 1] = veri;
    // The viewer's chips show the record as it is now (the tile keeps what the server last said,
    // which is what the catalog file is written from).
    manager->DetaylariOlustur(record->KeyA, record->KeyB, record->KeyC, open->BegeniSayisi);

    start_routine(edit_routine, ResmiBegenss());
    log_line(std::string("D") + replacement + "zenleme bitti");
    // Written without waiting for the server's reply to the edit.
    DataDosyasinaKaydet();
}

// Sends the last edit to its slot's script. Starts beside earlier edits still under way, so two
// quick edits are two requests, each logged as it ends.
Routine Yonetici::ResmiBegenss()
{
    if (!manager || !manager->SeciliResim)
        co_return;
    // The id and the script name are copied before the wait: by the time the reply comes, another
    // picture may be open and a later edit may have replaced KeyBelge, yet the log must name the
    // picture this request was for.
    std::int32_t const id = manager->SeciliResim->ImageNO;
    std::string const script = KeyBelge + ".php";
    tabloadi = ScriptRequest::table_for_view(manager->UygulamaAdim, manager->OyunGorunum);
    ScriptRequest call(script, tabloadi);
    // The field is called "Keya" for every slot; only the script tells the slots apart. Setting
    // slot 2 of picture 17 to "Sea" posts ID 17 and Keya "Sea" to KeyB.php.
    call.field("ID", static_cast<std::int64_t>(id)).field("Keya", veri);
    net::WebClient::Pairs headers;
    if (!m_token.empty())
        headers.emplace_back("Authorization", "Bearer " + m_token);
    auto request = engine().service<net::WebClient>().post_form(
        ScriptRequest::address(engine().service<Settings>().server, script), call.form(), headers);
    co_await engine::wait_for(request);

    // Logged before the success test, so the first part of the server's own answer is on record
    // for a refusal too.
    log_line(ScriptRequest::split_reply(request->text()).front());
    if (!succeeded(*request)) {
        std::string reason = not_stored_reason(*request);
        log_line(script + ": the keyword of picture " + std::to_string(id) + " was not stored: " + reason);
        // The notice board is optional, the log line is not. A failure is only reported: the
        // record and the label keep the new keyword.
        if (auto* notices = engine().find_service<services::NoticeBoard>())
            notices->show("Keyword not stored: " + reason);
    }
}

std::filesystem::path Yonetici::catalog_file() const
{
    auto const layout = protocol::layout_of_scene(engine().active_scene_name());
    return engine().service<store::Folders>().data.string() + "/" + std::string(protocol::set_word(layout)) + ".json";
}

void Yonetici::DataDosyasinaKaydet()
{
    // Rebuilt from nothing on each call; without a manager it stays empty and a catalog with no
    // records is written.
    KayitEdilecekResimler.clear();
    if (manager) {
        ObjectList const& grid = manager->AnaResimlerListe;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            // A null entry and an object without an ImageSelect are treated alike: both fall
            // through to the id list.
            ImageSelect const* tile = grid[i] ? grid[i]->get<ImageSelect>() : nullptr;
            if (tile) {
                KayitEdilecekResimler.emplace_back(tile->ImageNO, "", "", tile->BegeniSayisi, tile->_KeyA, tile->_KeyB,
                                                   tile->_KeyC);
                continue;
            }
            // A position of the long grid without a cell: what its tile would be given.
            if (i >= manager->IDAnaListe.size())
                continue;
            // The grid and IDAnaListe share their positions. With five grid entries and four ids,
            // a missing tile at position 3 is filled from the fourth id, and one at position 4 is
            // left out.
            std::int32_t const id = manager->IDAnaListe[i];
            // An id without a record is still written, with empty keywords, so the picture keeps
            // its place in the order. The like count is 0 in both cases, as only a tile supplies
            // one.
            if (Resimler const* record = manager->IDILeBul(id))
                KayitEdilecekResimler.emplace_back(record->ID, "", "", 0, record->KeyA, record->KeyB, record->KeyC);
            else
                KayitEdilecekResimler.emplace_back(id, "", "", 0, "", "", "");
        }
    }
    std::filesystem::path file = catalog_file();
    auto written = store::write_file_atomic(file, protocol::write_catalog(KayitEdilecekResimler));
    if (!written) {
        log_line(file.string() + ": the catalog file was not written (" + store::to_string(written.error()) + ")");
        return;
    }
    log_line(file.string() + " Veri G" + replacement + "ncellendill");
}

std::string Yonetici::reference_address() const
{
    return net::join_address(engine().service<Settings>().server, "wallpaperPhotos/VeldmarkPhotos/Phone.json");
}

void Yonetici::IlkAdim() { start_routine(reference_routine, ReferansKatalogGelsin()); }

Routine Yonetici::ReferansKatalogGelsin()
{
    std::string address = reference_address();
    auto request = engine().service<net::WebClient>().get_text(address);
    co_await engine::wait_for(request);
    // A failed request does not end the routine: whatever text came back is still parsed, and the
    // steps below settle the result.
    if (!succeeded(*request))
        log_line(std::string("Veriyok siteye eri") + replacement + "im yok");
    auto parsed = json::Document::parse(request->text());
    // Data ends up as the new document or as null, never as the one from an earlier run, so
    // VerileriOku cannot read old pictures again.
    if (parsed)
        Data = std::make_shared<json::Document>(std::move(*parsed));
    else
        Data.reset();
    VerileriOku();
    log_line(std::to_string(TekKullanimlikResimler.size()) + "  adet resim var");
    log_line("veri Okunuyor");
}

void Yonetici::VerileriOku()
{
    TekKullanimlikResimler.clear();
    json::Value list = Data ? Data->root() : json::Value {};
    // A missing document or a root that is not an array gives no pictures; the list was already
    // cleared.
    for (std::size_t i = 0; i < list.size() && list.is_array(); ++i) {
        auto record = protocol::read_catalog_record(list.at(i));
        // Some errors cost only their own element, the others end the reading and keep what came
        // before. With five elements and only element 2 bad, the first kind leaves four pictures
        // and the second leaves two.
        if (!record && protocol::skips_only_its_element(record.error())) {
            log_line("Reference catalog " + reference_address() + ": element " + std::to_string(i) + " "
                     + protocol::describe(record.error()) + "; skipped");
            continue;
        }
        if (!record) {
            log_line("Reference catalog " + reference_address() + ": element " + std::to_string(i) + " "
                     + protocol::describe(record.error()) + "; reading stopped after "
                     + std::to_string(TekKullanimlikResimler.size()) + " pictures");
            return;
        }
        TekKullanimlikResimler.push_back(std::move(*record));
    }
}

}
