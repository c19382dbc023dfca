// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "commands/FavouritesCommand.h"

#include "usecases/FavouritesFile.h"
#include "platform/net/WebClient.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"
#include "usecases/CatalogSource.h"
#include "usecases/FavouritesTransfer.h"
#include "usecases/Identity.h"
#include "usecases/Settings.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumora::commands {

namespace {

// Moves favourites between the app's data folder and a favourites document, with no window open.
// Export reads the set's favourites file, labels the identifiers with the collection and the set,
// and writes them out without asking the server. Import takes the set from the document instead,
// checks the document first, then fetches that set's catalog, and opens the favourites file for
// change only once both are in hand. Both find that file through the same folder rule, so they
// work on the same favourites when given the same settings.
constexpr int exit_failed = 1;

// A data folder named in the settings wins; the environment's folder is used only when that
// setting is empty.
std::filesystem::path data_folder(Settings const& settings)
{
    return settings.data_dir.empty() ? store::Folders::from_environment().data
                                     : std::filesystem::path(settings.data_dir);
}

// The identifiers of the set's catalog on the server, read as the app reads it.
Result<std::unordered_set<std::int32_t>, CatalogError> catalog_identifiers(Settings const& settings,
                                                                           protocol::Layout set)
{
    net::WebClient web(settings.web_settings());
    // The client is local to this call, so nothing else polls it: the callback has to keep polling
    // until the request is done, in waits of up to 200 ms.
    auto records
        = fetch_whole_catalog(web, settings.server, identity_word, set, [&web](net::WebRequestRef const& request) {
              while (!request->done())
                  web.poll(std::chrono::milliseconds(200));
          });
    if (!records)
        return records.error();
    std::unordered_set<std::int32_t> ids;
    for (Resimler const& record : *records)
        ids.insert(record.ID);
    return ids;
}

// Why the set's catalog did not come, for the command's line.
std::string catalog_failure(Settings const& settings, protocol::Layout set, CatalogError const& error)
{
    std::string const address = catalog_address(settings.server, identity_word, set);
    // An unreachable catalog gets its reason in brackets; for other errors the description
    // completes the sentence after "is".
    if (error.kind == CatalogError::Kind::Unreachable)
        return "the catalog " + address + " could not be fetched (" + describe(error) + ")";
    return "the catalog " + address + " is " + describe(error);
}

}

int export_favourites(std::filesystem::path const& file, protocol::Layout set, bool force, Settings const& settings)
{
    std::vector<std::int32_t> ids = read_favourites_file(favourites_file(data_folder(settings), set));
    FavouritesExport document { identity_word, set, ids };
    // The settings' folders replace the environment's before the list of own folders is built, so
    // it names the folders in use. Config and state keep the environment's values.
    store::Folders folders = store::Folders::from_environment();
    folders.data = data_folder(settings);
    if (!settings.cache_dir.empty())
        folders.cache = settings.cache_dir;
    ExportPlace place { .replace = force,
                        .own_folders = { folders.data, folders.cache, folders.config, folders.state } };
    auto written = write_favourites_export_file(file, write_favourites_export(document), place);
    if (!written) {
        std::cerr << "lumora: favourites not exported: " << describe(written.error())
                  << (written.error().exists() ? "; add --force to replace it" : "") << "\n";
        return exit_failed;
    }
    std::cout << "Exported " << ids.size() << " favourites of the " << protocol::set_word(set) << " set to "
              << file.string() << "\n";
    return 0;
}

int import_favourites(std::filesystem::path const& path, Settings const& settings)
{
    auto fail = [](std::string const& why) {
        std::cerr << "lumora: favourites not imported: " << why << "; nothing was changed\n";
        return exit_failed;
    };
    std::string const file_name = path.string();
    auto text = store::read_file(path, max_favourites_file_bytes);
    if (!text)
        return fail(file_name + " could not be read (" + store::to_string(text.error()) + ")");
    auto document = read_favourites_export(*text);
    if (!document)
        return fail(file_name + " is " + describe(document.error()));
    // Checked before the catalog is fetched, so a document of another collection costs no
    // download.
    if (document->collection != identity_word)
        return fail(file_name + " holds favourites of the collection \"" + document->collection + "\", not of \""
                    + identity_word + "\"");
    // Fetched before the update starts, so the favourites file's lock is not held during the
    // download.
    auto known = catalog_identifiers(settings, document->set);
    if (!known)
        return fail(catalog_failure(settings, document->set, known.error()));
    std::filesystem::path file = favourites_file(data_folder(settings), document->set);
    // Merged into the file as it is under its lock, so a running app's like a moment ago stays.
    FavouritesMerge merge;
    // The identifiers are moved out, merged and assigned back; without that last step the list
    // would stay in its moved-from state. The merge result lives outside the lambda because the
    // summary is printed after the write.
    auto written = FavouritesFile::update(file, [&](std::vector<std::int32_t>& ids) {
        FavouriteList favourites;
        favourites.assign(std::move(ids));
        merge
            = merge_favourites(favourites, document->identifiers, [&](std::int32_t id) { return known->contains(id); });
        ids = favourites.ids();
    });
    if (!written)
        return fail(file.string() + " could not be written (" + store::to_string(written.error()) + ")");
    std::cout << merge.summary() << " into the " << protocol::set_word(document->set) << " set\n";
    return 0;
}

}
