// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Favourites that travel: the More panel's export to a favourites document and import from one,
// for the layout that is shown.
#include "catalog/FavouritesExchange.h"

#include "app/GameManager.h"

#include "usecases/FavouritesTransfer.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"

#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace lumora {

namespace {

// The field's path, "~/" read as the home folder.
std::filesystem::path chosen_file(engine::InputField const* field)
{
    std::string text = field ? field->text() : std::string();
    if (text.starts_with("~/")) {
        char const* home = std::getenv("HOME");
        // The slash is dropped along with the tilde, because joining an absolute right-hand path
        // would discard the home folder. With HOME as /home/me, "~/likes.txt" becomes
        // /home/me/likes.txt; an unset or empty HOME gives /likes.txt.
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
    // Each outcome goes to the log, and to the notice board too when there is one.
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
    store::Folders const& folders = engine().service<store::Folders>();
    // Replacing is allowed only when the last export was refused because this same path existed.
    // The comparison is on the expanded path, so retyping the field to another file withdraws it.
    ExportPlace place { .replace = !to_replace.empty() && to_replace == file,
                        .own_folders = { folders.data, folders.cache, folders.config, folders.state } };
    // Cleared after `place` has used it, so one permission serves one attempt. Refused at A, then
    // exported to B, a further press for A is refused once more before it replaces.
    to_replace.clear();
    auto written = write_favourites_export_file(file, write_favourites_export(document), place);
    if (!written) {
        if (written.error().exists()) {
            to_replace = file;
            tell("Favourites not exported: " + describe(written.error())
                 + "; press Export again to replace it, or Import to merge it");
            return;
        }
        tell("Favourites not exported: " + describe(written.error()));
        return;
    }
    tell("Exported " + std::to_string(m->Orjinaldatabase.size()) + " favourites to " + file.string());
}

void FavouritesExchange::import_favourites()
{
    // An import between two export presses also withdraws the permission to replace.
    to_replace.clear();
    // The path is taken from the field now; edits made while the file is being read do not affect
    // this import.
    start_routine("import_file", import_file(chosen_file(path.get())));
}

engine::Routine FavouritesExchange::import_file(std::filesystem::path file)
{
    auto tell = [this](std::string const& text) {
        log_line(text);
        if (auto* notices = engine().find_service<services::NoticeBoard>())
            notices->show(text);
    };
    // Shared between the routine and the worker, so the result's storage lasts as long as either
    // still holds it. It starts as an error and becomes text only if the read succeeds.
    auto text = std::make_shared<Result<std::string, store::FileError>>(store::FileError::NotFound);
    BackgroundJob job([text, file] { *text = store::read_file(file, max_favourites_file_bytes); });
    co_await engine::wait_until([&job] { return job.done(); });
    // Looked up after the wait, not before: frames pass while the worker reads, and the hub may be
    // gone by then.
    GameManager* m = manager.get();
    if (!m)
        co_return;
    if (!*text) {
        tell("Favourites not imported: " + file.string() + " could not be read (" + store::to_string(text->error())
             + ")");
        co_return;
    }
    auto document = read_favourites_export(**text);
    if (!document) {
        tell("Favourites not imported: " + file.string() + " is " + describe(document.error()));
        co_return;
    }
    protocol::Layout shown = protocol::layout_of_scene(scene().name());
    // Both the collection and the layout must match what is on screen now, so identifiers from
    // another set are not mixed into these favourites.
    if (document->collection != m->UygulamaAdim || document->set != shown) {
        tell("Favourites not imported: " + file.string() + " holds " + document->collection + " "
             + std::string(protocol::set_word(document->set)) + " favourites; this is the " + m->UygulamaAdim + " "
             + std::string(protocol::set_word(shown)) + " set");
        co_return;
    }
    // With an empty catalog no identifier would count as known, so the import stops here instead
    // of merging against nothing.
    if (m->Orjinaldata.empty()) {
        tell("Favourites not imported: the catalog has not arrived yet; try again when the pictures show");
        co_return;
    }
    // A set makes each lookup constant time on average, where scanning the catalog for every
    // imported identifier would multiply the two sizes.
    std::unordered_set<std::int32_t> known;
    for (Resimler const& record : m->Orjinaldata)
        known.insert(record.ID);
    FavouritesMerge merge = merge_favourites(m->Orjinaldatabase, document->identifiers,
                                             [&](std::int32_t id) { return known.contains(id); });
    // With nothing added, the update and the grid rebuild are skipped, but the summary is still
    // told.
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
