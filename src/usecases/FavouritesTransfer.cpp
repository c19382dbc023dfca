// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/FavouritesTransfer.h"

#include "usecases/FavouritesFile.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "platform/store/Files.h"

#include "platform/core/FileWrites.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

namespace lumora {

namespace {

// Turns favourites into the exchange document and back, puts that document at a path the user
// chose, and merges imported identifiers into a list. An export goes through
// write_favourites_export and then write_favourites_export_file, which checks the place before it
// touches anything. An import goes through read_favourites_export, which gives either a whole
// document or one error, and then merge_favourites, which changes the list in memory only. The
// app's own favourites files are read and written through FavouritesFile. Nothing is kept between
// calls; failures come back as values that the describe overloads put into words.
std::optional<protocol::Layout> layout_of_set_word(std::string_view word)
{
    // Reading compares with the same set_word that writing uses, so the two cannot drift apart. A
    // layout absent from this list could be written but not read back.
    for (protocol::Layout layout : { protocol::Layout::Phone, protocol::Layout::Tablet }) {
        if (protocol::set_word(layout) == word)
            return layout;
    }
    return std::nullopt;
}

void write_identifiers(json::Writer& writer, std::span<std::int32_t const> ids)
{
    writer.begin_array();
    for (std::int32_t id : ids)
        writer.integer(id);
    writer.end_array();
}

}

std::string write_favourites_export(FavouritesExport const& document)
{
    json::Writer writer;
    writer.begin_object();
    writer.key("collection").string(document.collection);
    writer.key("set").string(protocol::set_word(document.set));
    writer.key("identifiers");
    write_identifiers(writer, document.identifiers);
    writer.end_object();
    return writer.text();
}

std::string describe(FavouritesFileError const& error)
{
    using Kind = FavouritesFileError::Kind;
    // BadIdentifier leaves the switch for the return below it, so each path through the lambda
    // yields a text. The index is printed as it is stored, counted from 0.
    std::string const what = [&]() -> std::string {
        switch (error.kind) {
        case Kind::NotJson: return "not JSON (" + error.cause + ")";
        case Kind::NotAnObject: return "not a JSON object";
        case Kind::NoCollection: return "\"collection\" is missing or not a text";
        case Kind::NoSet: return "\"set\" is neither \"Phone\" nor \"Tablet\"";
        case Kind::NoIdentifiers: return "\"identifiers\" is missing or not an array";
        case Kind::BadIdentifier: break;
        }
        return "identifier " + std::to_string(error.index) + " (" + error.cause + ") is not a positive picture number";
    }();
    return "not a favourites file: " + what;
}

Result<FavouritesExport, FavouritesFileError> read_favourites_export(std::string_view text)
{
    using Kind = FavouritesFileError::Kind;
    auto parsed = json::Document::parse(text);
    if (!parsed)
        return FavouritesFileError { Kind::NotJson, json::to_string(parsed.error()) };
    json::Value root = parsed->root();
    if (!root.is_object())
        return FavouritesFileError { Kind::NotAnObject, {}, 0 };
    // The checks run from the outside in and the first failure is returned, so one error describes
    // one problem. An empty collection name is refused like a missing one; whether the name is
    // this app's own is not compared here, it is handed on in the document.
    auto collection = root.member("collection");
    if (!collection || !collection->is_string() || collection->text_form().empty())
        return FavouritesFileError { Kind::NoCollection, {}, 0 };
    auto set = root.member("set");
    // A missing set, one that is not a text and an unknown word all end as no layout, and so as
    // the one NoSet refusal.
    auto layout = set && set->is_string() ? layout_of_set_word(set->text_form()) : std::nullopt;
    if (!layout)
        return FavouritesFileError { Kind::NoSet, {}, 0 };
    auto list = root.member("identifiers");
    if (!list || !list->is_array())
        return FavouritesFileError { Kind::NoIdentifiers, {}, 0 };
    FavouritesExport document { collection->text_form(), *layout, {} };
    for (std::size_t i = 0; i < list->size(); ++i) {
        json::Value element = list->at(i);
        // A number written as a fraction or a text gives no id here, unlike in
        // FavouritesFile::read, which skips bad elements and keeps the rest. One bad element
        // refuses the whole document: [12,0,40] stops at index 1 and the 12 already collected is
        // dropped with it.
        auto id = element.is_integer() ? element.int32() : std::nullopt;
        if (!id || *id <= 0)
            return FavouritesFileError { Kind::BadIdentifier, element.text_form(), i };
        document.identifiers.push_back(*id);
    }
    return document;
}

namespace {

// The folder itself, or a folder under it (both as they are on the disk, links resolved).
bool inside(std::filesystem::path const& folder, std::filesystem::path const& own)
{
    std::error_code error;
    std::filesystem::path const real = std::filesystem::weakly_canonical(folder, error);
    std::filesystem::path const mine = std::filesystem::weakly_canonical(own, error);
    // An empty path has no components to differ, so without this test it would count as a parent
    // of every folder.
    if (mine.empty())
        return false;
    // The paths are compared by whole components, and `folder` is inside when all of `own` was
    // matched. With own /data/app, the folder /data/app/x matches to the end, while /data/app2
    // differs at its last component, which a comparison of characters would miss.
    auto [end, at] = std::mismatch(mine.begin(), mine.end(), real.begin(), real.end());
    return end == mine.end();
}

}

std::string describe(ExportRefusal const& refusal)
{
    std::string const file = refusal.file.string();
    switch (refusal.kind) {
    case ExportRefusal::Kind::NamesAFolder: return file + " names a folder, not a file";
    case ExportRefusal::Kind::NoFolder:
        return file + " is in a folder that does not exist (" + refusal.folder.string() + ")";
    case ExportRefusal::Kind::InOwnFolder:
        return file + " is in the app's own folder " + refusal.folder.string()
            + ", which keeps the favourites themselves";
    case ExportRefusal::Kind::NotARegularFile:
        return file + " is there and is not a regular file (a link, a folder, a FIFO or a device); it is left as it is";
    case ExportRefusal::Kind::HardLinked:
        return file + " has other names (hard links) that a new file would part from; it is left as it is";
    case ExportRefusal::Kind::Exists: return file + " exists already";
    case ExportRefusal::Kind::NotLookedAt: return file + " cannot be looked at (" + refusal.system.message() + ")";
    case ExportRefusal::Kind::NotWritten: break;
    }
    return file + " could not be written (" + refusal.system.message() + ")";
}

Result<Ok, ExportRefusal> write_favourites_export_file(std::filesystem::path const& file, std::string_view text,
                                                       ExportPlace const& place)
{
    auto refuse = [&](ExportRefusal::Kind kind, std::filesystem::path folder = {}, SystemError system = {}) {
        return ExportRefusal { kind, file, std::move(folder), std::move(system) };
    };
    // A path that ends in a slash, such as "/tmp/", has an empty filename. "/tmp" without the
    // slash passes here and is refused further down as not a regular file.
    if (file.filename().empty())
        return refuse(ExportRefusal::Kind::NamesAFolder);
    // A bare name like "f.json" has no parent path, and stat on an empty path fails, so the
    // current folder is named explicitly.
    std::filesystem::path const folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return refuse(ExportRefusal::Kind::NoFolder, folder);
    // This comes before `replace` is looked at, so no override opens the app's own folders.
    // `folder` is known to exist by now, so its links can be resolved for the comparison.
    for (auto const& own : place.own_folders)
        if (inside(folder, own))
            return refuse(ExportRefusal::Kind::InOwnFolder, own);
    // Stays empty when no file is there, which later selects the write that creates a new file.
    std::optional<mode_t> mode;
    // lstat looks at the name itself, where stat would follow a link and report its target as a
    // regular file. The kind and the link count are tested before `replace`, so Exists is returned
    // only for a file that may really be replaced.
    if (::lstat(file.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return refuse(ExportRefusal::Kind::NotARegularFile);
        if (info.st_nlink > 1)
            return refuse(ExportRefusal::Kind::HardLinked);
        if (!place.replace)
            return refuse(ExportRefusal::Kind::Exists);
        // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits
        // that st_mode also carries.
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        // ENOENT is the one failure that means the name is free. After any other, such as a folder
        // that may not be searched, it is unknown what is there, so nothing is written.
        return refuse(ExportRefusal::Kind::NotLookedAt, {}, SystemError::from_errno({}));
    }
    std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(text.data()), text.size());
    auto written = mode ? write_file_atomically(file, bytes, mode) : write_new_file_atomically(file, bytes);
    if (!written) {
        // A name that was free at the lstat can be taken before the write. That is reported as
        // Exists, the same as if it had been found earlier, so callers have one case to handle.
        if (written.error().code == EEXIST)
            return refuse(ExportRefusal::Kind::Exists);
        return refuse(ExportRefusal::Kind::NotWritten, {}, written.error());
    }
    return Ok {};
}

std::string FavouritesMerge::summary() const
{
    std::string text = "Imported " + std::to_string(added) + (added == 1 ? " favourite" : " favourites");
    std::vector<std::string> notes;
    if (already_there)
        notes.push_back(std::to_string(already_there) + " already there");
    if (not_in_catalog)
        notes.push_back(std::to_string(not_in_catalog) + " not in this collection");
    // The first note opens the bracket, and the last line closes it only if there was a note: with
    // 1 added and 2 already there the text is "Imported 1 favourite (2 already there)".
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? " (" : ", ") + notes[i];
    return notes.empty() ? text : text + ")";
}

FavouritesMerge merge_favourites(FavouriteList& favourites, std::span<std::int32_t const> incoming,
                                 std::function<bool(std::int32_t)> const& in_catalog)
{
    FavouritesMerge merge;
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t id : incoming) {
        // Without this set a repeated new identifier would be counted again as already there,
        // because its first occurrence has just been appended. With favourites {5}, incoming
        // {7,7,5,9} and 9 not in the catalog, the counts are 1 added, 1 already there and 1 not in
        // the catalog.
        if (!seen.insert(id).second)
            continue;
        // Asked before the catalog, so a favourite that the catalog no longer holds stays in the
        // list and counts as already there.
        if (favourites.contains(id)) {
            ++merge.already_there;
        } else if (!in_catalog(id)) {
            ++merge.not_in_catalog;
        } else {
            favourites.push_back(id);
            ++merge.added;
        }
    }
    return merge;
}

std::filesystem::path favourites_file(std::filesystem::path const& data_folder, protocol::Layout layout)
{
    return data_folder / favourites_file_name(layout);
}

std::vector<std::int32_t> read_favourites_file(std::filesystem::path const& file)
{
    auto favourites = FavouritesFile::read(file);
    return favourites ? favourites->ids : std::vector<std::int32_t> {};
}

Result<Ok, store::FileError> write_favourites_file(std::filesystem::path const& file, std::span<std::int32_t const> ids)
{
    std::vector<std::int32_t> const wanted(ids.begin(), ids.end());
    // The change ignores what the file holds and puts `ids` in its place, so this is a full
    // replacement, not a merge like FavouritesFile::merge.
    auto written = FavouritesFile::update(file, [&](std::vector<std::int32_t>& now) { now = wanted; });
    if (!written)
        return written.error();
    return Ok {};
}

}
