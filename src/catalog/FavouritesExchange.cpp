// Favourites that travel: the More panel's export to a favourites document and import from one,
// for the layout that is shown.
#include "catalog/FavouritesExchange.h"

#include "app/GameManager.h"

#include "usecases/FavouritesTransfer.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"

#include <cstdlib>
#include <unordered_set>

namespace lumora {

namespace {

// The field's path, "~/" read as the home folder.
std::filesystem::path chosen_file(engine::InputField const* field)
{
    std::string text = field ? field->text() : std::string();
    if (text.starts_with("~/")) {
        char const* home = std::getenv("HOME");
        return std::filesystem::path(home && *home ? home : "/") / text.substr(2);
    }
    return text;
}

}

void FavouritesExchange::export_favourites()
{
    GameManager* m = manager.get();
    if (!m)
        return;
    auto* notices = engine().find_service<services::NoticeBoard>();
    auto tell = [&](std::string const& text) {
        log_line(text);
        if (notices)
            notices->show(text);
    };
    std::filesystem::path file = chosen_file(path.get());
    if (file.empty()) {
        tell("Favourites not exported: type the file to write in the field first");
        return;
    }
    FavouritesExport document { m->UygulamaAdim, protocol::layout_of_scene(scene().name()), m->Orjinaldatabase };
    auto written = store::write_file_atomic(file, write_favourites_export(document));
    if (!written) {
        tell("Favourites not exported: " + file.string() + " could not be written (" + store::to_string(written.error())
             + ")");
        return;
    }
    tell("Exported " + std::to_string(m->Orjinaldatabase.size()) + " favourites to " + file.string());
}

void FavouritesExchange::import_favourites()
{
    GameManager* m = manager.get();
    if (!m)
        return;
    auto* notices = engine().find_service<services::NoticeBoard>();
    auto tell = [&](std::string const& text) {
        log_line(text);
        if (notices)
            notices->show(text);
    };
    std::filesystem::path file = chosen_file(path.get());
    auto text = store::read_file(file);
    if (!text) {
        tell("Favourites not imported: " + file.string() + " could not be read (" + store::to_string(text.error())
             + ")");
        return;
    }
    auto document = read_favourites_export(*text);
    if (!document) {
        tell("Favourites not imported: " + file.string() + " is " + describe(document.error()));
        return;
    }
    protocol::Layout shown = protocol::layout_of_scene(scene().name());
    if (document->collection != m->UygulamaAdim || document->set != shown) {
        tell("Favourites not imported: " + file.string() + " holds " + document->collection + " "
             + std::string(protocol::set_word(document->set)) + " favourites; this is the " + m->UygulamaAdim + " "
             + std::string(protocol::set_word(shown)) + " set");
        return;
    }
    if (m->Orjinaldata.empty()) {
        tell("Favourites not imported: the catalog has not arrived yet; try again when the pictures show");
        return;
    }
    std::unordered_set<std::int32_t> known;
    for (Resimler const& record : m->Orjinaldata)
        known.insert(record.ID);
    FavouritesMerge merge = merge_favourites(m->Orjinaldatabase, document->identifiers,
                                             [&](std::int32_t id) { return known.contains(id); });
    if (merge.added > 0) {
        m->FavoriyiTekrarGunclele();
        // The liked grid shows the favourites as they are now when it is on screen.
        bool liked_shown = (m->BegenilenResimlerKonum && m->BegenilenResimlerKonum->active())
            || (m->BegenilenResimlerAz && m->BegenilenResimlerAz->active());
        if (liked_shown)
            m->BegenilenResimleriGetir();
    }
    tell(merge.summary());
}

}
