// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/FavouritesFile.h"

#include "usecases/FavouritesTransfer.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "platform/json/Writer.h"
#include "platform/store/FileLock.h"
#include "platform/store/Files.h"

#include <algorithm>
#include <string>
#include <unordered_map>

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

// Gives nothing when the file is missing, unreadable, not JSON or not an array; single bad
// elements are only skipped. With kept text the disk is not read, yet text that cannot be used
// still sets the file at this path aside.
std::optional<FavouritesFile> FavouritesFile::read(std::filesystem::path const& file,
                                                   std::optional<std::string_view> kept)
{
    auto text = kept ? Result<std::string, store::FileError>(std::string(*kept))
                     : store::read_file(file, max_favourites_file_bytes);
    if (!text) {
        // A missing file is an ordinary state, with nothing to move or report.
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
    // The document is moved into its shared place before the root is taken, so the list refers to
    // the document that lives on in the result.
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

std::string FavouritesFile::text(std::span<std::int32_t const> ids)
{
    json::Writer writer;
    writer.begin_array();
    for (std::int32_t id : ids)
        writer.integer(id);
    writer.end_array();
    return writer.text();
}

Result<std::vector<std::int32_t>, store::FileError> FavouritesFile::update(
    std::filesystem::path const& file, std::function<void(std::vector<std::int32_t>&)> const& change,
    Write const& write)
{
    // Held until the function returns, so reading, changing and writing form one step for others
    // that take the same lock. Failing to get it is logged and does not stop the write.
    store::FileLock lock(file);
    if (!lock.held())
        log_line("Favourites file " + file.string() + " could not be locked; written without the lock");
    // Read afresh under the lock, so the change applies to what the file holds now. A missing or
    // unusable file counts as an empty list.
    auto now = read(file);
    std::vector<std::int32_t> ids = now ? std::move(now->ids) : std::vector<std::int32_t> {};
    change(ids);
    std::string content = text(ids);
    auto written = write ? write(file, std::move(content)) : store::write_file_atomic(file, content);
    if (!written)
        return written.error();
    return ids;
}

// Applies to the disk's list what changed between base and mine, leaving other changes there
// alone. With base 1, 2, 2, mine 2, 3 and disk 1, 2, 2, 9, the balances are -1 for 1, -1 for 2 and
// +1 for 3, and the disk ends as 2, 9, 3.
void FavouritesFile::merge(std::vector<std::int32_t>& disk, std::span<std::int32_t const> base,
                           std::span<std::int32_t const> mine)
{
    // Counted, so that a repeated identifier is handled like the list holds it.
    std::unordered_map<std::int32_t, int> balance;
    for (std::int32_t id : mine)
        ++balance[id];
    for (std::int32_t id : base)
        --balance[id];
    // The map has no fixed order, which does no harm here: each identifier removes only its own
    // occurrences. One already gone from the disk is passed over.
    for (auto const& [id, count] : balance) {
        for (int removed = 0; removed < -count; ++removed) {
            auto at = std::find(disk.begin(), disk.end(), id);
            if (at != disk.end())
                disk.erase(at);
        }
    }
    // Walks the list and not the map, so that additions reach the disk in the order they were
    // liked.
    for (std::int32_t id : mine) {
        auto left = balance.find(id);
        if (left == balance.end() || left->second <= 0)
            continue;
        // An identifier the disk already holds, perhaps added there by another writer, is not
        // added again, but it still uses up one of the balance.
        if (std::find(disk.begin(), disk.end(), id) == disk.end())
            disk.push_back(id);
        --left->second;
    }
}

}
