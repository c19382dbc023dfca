#include "commands/FavouritesCommand.h"

#include "usecases/Identity.h"
#include "usecases/FavouritesFile.h"
#include "usecases/FavouritesTransfer.h"
#include "usecases/Settings.h"
#include "platform/json/Document.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"
#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumora::host {

namespace {

constexpr int exit_failed = 1;
constexpr int exit_bad_arguments = 2;

constexpr char const* usage = "usage: lumora favourites export FILE [--set Phone|Tablet] [FLAGS...]\n"
                              "       lumora favourites import FILE [FLAGS...]\n"
                              "FLAGS are the app's own (lumora --help), for example --server URL or --data-dir DIR.";

struct Arguments {
    std::string action;
    std::string file;
    protocol::Layout set = protocol::Layout::Phone;
    std::vector<char*> rest; // program name first, for the settings parser
};

std::optional<Arguments> read_arguments(int argc, char** argv)
{
    // argv[0] is "favourites".
    if (argc < 3)
        return std::nullopt;
    Arguments arguments { argv[1], argv[2], protocol::Layout::Phone, { argv[0] } };
    if (arguments.action != "export" && arguments.action != "import")
        return std::nullopt;
    for (int i = 3; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--set" && i + 1 < argc) {
            std::string_view word = argv[++i];
            if (word == "Phone" || word == "phone")
                arguments.set = protocol::Layout::Phone;
            else if (word == "Tablet" || word == "tablet")
                arguments.set = protocol::Layout::Tablet;
            else
                return std::nullopt;
        } else {
            arguments.rest.push_back(argv[i]);
        }
    }
    return arguments;
}

std::filesystem::path data_folder(Settings const& settings)
{
    return settings.data_dir.empty() ? store::Folders::from_environment().data
                                     : std::filesystem::path(settings.data_dir);
}

// The identifiers of the set's catalog on the server, read by the app's own record rules; the
// reading stops at the first bad element, as the app's does.
Result<std::unordered_set<std::int32_t>, std::string> catalog_identifiers(Settings const& settings,
                                                                          protocol::Layout set)
{
    net::WebClient web(settings.web_settings());
    std::string address
        = net::join_address(settings.server, protocol::PicturePaths::catalog_address(identity_word, set));
    auto request = web.get_text(address);
    while (!request->done())
        web.poll(std::chrono::milliseconds(200));
    if (request->error() != net::WebError::None)
        return "the catalog " + address + " could not be fetched (" + request->error_text() + ")";
    auto parsed = json::Document::parse(request->text());
    if (!parsed || !parsed->root().is_array())
        return "the catalog " + address + " is not a JSON array";
    std::unordered_set<std::int32_t> ids;
    json::Value list = parsed->root();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto record = protocol::read_catalog_record(list.at(i));
        if (!record && protocol::skips_only_its_element(record.error()))
            continue;
        if (!record)
            break;
        ids.insert(record->ID);
    }
    return ids;
}

int export_favourites(Arguments const& arguments, Settings const& settings)
{
    std::vector<std::int32_t> ids = read_favourites_file(favourites_file(data_folder(settings), arguments.set));
    FavouritesExport document { identity_word, arguments.set, ids };
    auto written = store::write_file_atomic(arguments.file, write_favourites_export(document));
    if (!written) {
        std::cerr << "lumora: favourites not exported: " << arguments.file << " could not be written ("
                  << store::to_string(written.error()) << ")\n";
        return exit_failed;
    }
    std::cout << "Exported " << ids.size() << " favourites of the " << protocol::set_word(arguments.set) << " set to "
              << arguments.file << "\n";
    return 0;
}

int import_favourites(Arguments const& arguments, Settings const& settings)
{
    auto fail = [](std::string const& why) {
        std::cerr << "lumora: favourites not imported: " << why << "; nothing was changed\n";
        return exit_failed;
    };
    auto text = store::read_file(arguments.file);
    if (!text)
        return fail(arguments.file + " could not be read (" + store::to_string(text.error()) + ")");
    auto document = read_favourites_export(*text);
    if (!document)
        return fail(arguments.file + " is " + document.error());
    if (document->collection != identity_word)
        return fail(arguments.file + " holds favourites of the collection \"" + document->collection + "\", not of \""
                    + identity_word + "\"");
    auto known = catalog_identifiers(settings, document->set);
    if (!known)
        return fail(known.error());
    std::filesystem::path file = favourites_file(data_folder(settings), document->set);
    // Merged into the file as it is under its lock, so a running app's like a moment ago stays.
    FavouritesMerge merge;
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

int run_favourites_command(int argc, char** argv)
{
    auto arguments = read_arguments(argc, argv);
    if (!arguments) {
        std::cerr << usage << "\n";
        return exit_bad_arguments;
    }
    auto parsed
        = parse_settings(static_cast<int>(arguments->rest.size()), arguments->rest.data(), default_settings_file());
    if (!parsed) {
        auto const& e = parsed.error();
        (e.help ? std::cout : std::cerr) << e.message << (e.message.ends_with('\n') ? "" : "\n");
        return e.exit_status();
    }
    return arguments->action == "export" ? export_favourites(*arguments, *parsed)
                                         : import_favourites(*arguments, *parsed);
}

}
