#include "usecases/FavouritesFile.h"

#include "usecases/FavouritesTransfer.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "platform/store/Files.h"

#include <string>

namespace lumora {

namespace {

// A file full of bad elements must not fill the log: the first few are named, the rest counted.
constexpr std::size_t skipped_lines = 10;

// A file that cannot be used is moved aside, never left for the next write to overwrite.
void keep_aside(std::filesystem::path const& file, std::string const& why)
{
    auto moved = store::set_file_aside(file);
    if (moved)
        log_line("Favourites file " + file.string() + " " + why + "; kept aside as " + moved->string());
    else
        log_line("Favourites file " + file.string() + " " + why + " and could not be kept aside");
}

}

std::optional<FavouritesFile> FavouritesFile::read(std::filesystem::path const& file,
                                                   std::optional<std::string_view> kept)
{
    auto text = kept ? Result<std::string, store::FileError>(std::string(*kept))
                     : store::read_file(file, max_favourites_file_bytes);
    if (!text) {
        if (text.error() != store::FileError::NotFound)
            keep_aside(file, "could not be read (" + store::to_string(text.error()) + ")");
        return std::nullopt;
    }
    auto document = json::Document::parse(*text);
    if (!document) {
        keep_aside(file, std::string("is not JSON (") + json::to_string(document.error()) + ")");
        return std::nullopt;
    }
    if (!document->root().is_array()) {
        keep_aside(file, "is not a JSON array");
        return std::nullopt;
    }
    FavouritesFile favourites { std::make_shared<json::Document>(std::move(*document)), {} };
    json::Value list = favourites.document->root();
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string element = list.at(i).text_form();
        if (auto id = ScriptRequest::parse_int32(element)) {
            favourites.ids.push_back(*id);
        } else if (++skipped <= skipped_lines) {
            log_line("Favourites file " + file.string() + ": element " + std::to_string(i) + " ("
                     + element.substr(0, 80) + ") is not a picture number; skipped");
        }
    }
    if (skipped > skipped_lines)
        log_line("Favourites file " + file.string() + ": " + std::to_string(skipped)
                 + " elements in all are not picture numbers; skipped");
    return favourites;
}

}
