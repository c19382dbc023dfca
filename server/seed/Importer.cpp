// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/Importer.h"

#include "platform/core/FileWrites.h"
#include "platform/gfx/Codec.h"
#include "server/core/Keyword.h"
#include "server/core/OriginalFiles.h"
#include "server/core/PicturePaths.h"
#include "server/seed/ManifestLine.h"
#include "server/seed/ProgressBar.h"
#include "server/seed/SampleCollection.h"
#include "server/seed/SourcePicture.h"
#include "server/seed/WallpaperPainter.h"
#include "server/store/StoreOpener.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace lumora::server {

namespace {

// Brings the pictures listed in a manifest into both sets of a collection, or gives pictures
// already there an original. import_pictures checks the collection word, reads the whole manifest,
// opens the store and works out the next identifier, then takes the lines one by one. For a new
// picture the source is checked and decoded first, then the set files and the original are
// written, and only then are the rows added, so no row goes in before its files. A problem with
// one line is reported and counted as skipped, while a store failure while adding a new picture's
// rows ends the run.
constexpr std::uintmax_t k_largest_picture_file = 128ull * 1024 * 1024;
// A manifest line names one picture: 64 MiB is far more lines than any collection has.
constexpr std::uint64_t k_largest_manifest = std::uint64_t { 64 } << 20;
// The sample seeder draws its symbols at this size too, so symbols from either command match.
constexpr int k_symbol_size = 480;
// Indexed by slot 0 to 2, which are fields 1 to 3 of a manifest line; field 0 is the path.
constexpr std::string_view k_slot_names[3] = { "KeyA", "KeyB", "KeyC" };

// An empty line counts as blank too, since the search then finds nothing.
bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Gives the file's bytes, or nothing for a folder, a missing file or one above the limit; exactly
// 134217728 bytes still passes. The limit is checked from the file's size, before any memory is
// taken for the content.
std::optional<std::vector<std::uint8_t>> read_picture_file(std::filesystem::path const& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > k_largest_picture_file
        || ec) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes instead of a vector.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Why the manifest cannot be read: it is no file that can be read, or it is too large (its size).
struct ManifestError {
    std::uintmax_t too_large = 0; // the bytes it has (or had read) beyond the bound; 0: not readable
};

// What ends "cannot read the manifest FILE": "" or ": too large (70000000 bytes, at most ...)".
std::string describe(ManifestError const& error)
{
    if (error.too_large == 0) {
        return {};
    }
    return ": too large (" + std::to_string(error.too_large) + " bytes, at most " + std::to_string(k_largest_manifest)
        + ")";
}

// The manifest's lines. Its size is checked before it is read, and the read stops at the bound
// should the file grow meanwhile.
Result<std::vector<std::string>, ManifestError> read_manifest(std::filesystem::path const& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return ManifestError {};
    }
    auto const size = std::filesystem::file_size(file, ec);
    if (ec) {
        return ManifestError {};
    }
    // A file of exactly 67108864 bytes is accepted, one byte more is refused before it is opened.
    if (size > k_largest_manifest) {
        return ManifestError { size };
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return ManifestError {};
    }
    std::vector<std::string> lines;
    std::uintmax_t read = 0;
    for (std::string line; std::getline(in, line);) {
        // getline drops the newline, so one is added back for each line. A last line without a
        // newline is then counted one byte too long, which is why the bound below has one byte to
        // spare: a file of 67108864 bytes without a final newline counts as 67108865 and still
        // passes.
        read += line.size() + 1;
        if (read > k_largest_manifest + 1) {
            // The count is above zero here, so describe takes it as a size and not as "not
            // readable".
            return ManifestError { read };
        }
        // The string may be moved away because getline empties it before filling it again.
        lines.push_back(std::move(line));
    }
    if (in.bad()) {
        return ManifestError {};
    }
    return lines;
}

// A file below the root that could not be written, and why.
struct SetFileError {
    std::filesystem::path relative;
    JpegWriteError write;
};

// "LumoraPhotos/Phone/12.jpg: rename: No space left on device"
std::string describe(SetFileError const& error) { return error.relative.string() + ": " + describe(error.write); }

// Both sizes of one set from a picture of any shape: the middle of it cut to the set's shape.
Result<Ok, SetFileError> write_set_files(ImportOptions const& options, SetKind kind, std::int32_t id,
                                         gfx::Image const& picture)
{
    // Both sizes come from one cut, so the thumbnail shows the same part of the picture as the
    // full file.
    auto const pictures = cut_for_set(picture, kind);
    auto const& collection = options.collection;
    // The path is built without the root and joined to it only for the write, so an error carries
    // the short form that describe prints.
    auto const write = [&](PictureSize which, gfx::Image const& image, JpegUse use) -> Result<Ok, SetFileError> {
        auto const relative = PicturePaths::picture_file(collection, kind, which, id);
        auto written = write_jpeg(options.root / relative, image, use);
        if (!written) {
            return SetFileError { relative, written.error() };
        }
        return Ok {};
    };
    auto written = write(PictureSize::Full, pictures.full, JpegUse::Full);
    // The thumbnail is tried only after the full file was written; otherwise the first error is
    // passed on.
    return written ? write(PictureSize::Thumbnail, pictures.thumbnail, JpegUse::Thumbnail) : written;
}

// Why an original was not kept: its file (below the root) was not written, or the store refused it.
struct OriginalError {
    std::filesystem::path relative; // empty: the store refused
    SystemError system;
    std::optional<StoreError> store;
};

std::string describe(OriginalError const& error)
{
    // A store error decides the wording; without one the path and the system error are the filled
    // members.
    if (error.store) {
        return "the store: " + std::string(describe(*error.store));
    }
    return error.relative.string() + ": " + error.system.message();
}

// Writes the source as the identifier's original, byte for byte, and records it with its size.
Result<Ok, OriginalError> keep_original(ImportOptions const& options, CatalogStore& store, std::int32_t id,
                                        SourceHeader const& header, std::vector<std::uint8_t> const& bytes)
{
    // The format comes from the source's own header, not from the file name in the manifest.
    auto const relative = original_file(options.collection, id, header.format);
    auto written = write_file_atomically(options.root / relative,
                                         std::span<std::uint8_t const>(bytes.data(), bytes.size()), 0644);
    if (!written) {
        return OriginalError { relative, written.error(), std::nullopt };
    }
    // The row follows the file, so a failed write leaves the store without an original that is not
    // on disk.
    auto added
        = store.add_original(options.collection, OriginalRecord { id, header.width, header.height, header.format });
    if (!added) {
        // The path and the system error stay empty, as describe looks at the store error first.
        return OriginalError { {}, {}, added.error() };
    }
    return Ok {};
}

// Why a line's fifth field names no identifier to give an original: not a number, the store could
// not be read, not a picture of both sets, or one with an original already.
struct ExistingError {
    enum class Kind { NotAnIdentifier, StoreUnreadable, NotInBothSets, HasOriginal };
    Kind kind = Kind::NotAnIdentifier;
    std::int32_t id = 0;
};

// The switch has no default, so a compiler that checks enum switches can point out a new Kind;
// HasOriginal leaves it to reach the final return.
std::string describe(ExistingError const& error)
{
    switch (error.kind) {
    case ExistingError::Kind::NotAnIdentifier: return "the fifth field is not an identifier";
    case ExistingError::Kind::StoreUnreadable: return "the store cannot be read";
    case ExistingError::Kind::NotInBothSets: return "no picture " + std::to_string(error.id) + " in both sets";
    case ExistingError::Kind::HasOriginal: break;
    }
    return "picture " + std::to_string(error.id) + " has an original already";
}

// The identifier of a line's fifth field: one that both sets hold already and that has no original.
Result<std::int32_t, ExistingError> existing_identifier(CatalogStore& store, PictureSet const& phone,
                                                        PictureSet const& tablet, std::string_view collection,
                                                        std::string_view field)
{
    std::int32_t id = 0;
    auto const [end, error] = std::from_chars(field.data(), field.data() + field.size(), id);
    // The whole field must be a positive 32-bit number. "12x" stops early at the x, " 12" and an
    // empty field do not parse, 2147483648 is out of range, and "-3" parses but is refused by the
    // last test.
    if (error != std::errc() || end != field.data() + field.size() || id <= 0) {
        return ExistingError { ExistingError::Kind::NotAnIdentifier, 0 };
    }
    auto in_phone = store.picture(phone, id);
    auto in_tablet = store.picture(tablet, id);
    auto has = store.original(collection, id);
    // Each result has two layers: the outer one says whether the store could be read, the inner
    // one whether it holds anything for the identifier. The outer layer of all three is tested
    // before any inner one is looked at.
    if (!in_phone || !in_tablet || !has) {
        return ExistingError { ExistingError::Kind::StoreUnreadable, id };
    }
    if (!*in_phone || !*in_tablet) {
        return ExistingError { ExistingError::Kind::NotInBothSets, id };
    }
    if (*has) {
        return ExistingError { ExistingError::Kind::HasOriginal, id };
    }
    return id;
}

// Paints a symbol for a keyword that has none yet. By this time the picture's files and rows
// exist, so a keyword that cannot name a file or a failed write is only reported and does not turn
// the line into a skipped one.
void ensure_symbol(ImportOptions const& options, std::string const& keyword, std::size_t line_number,
                   std::function<void(std::string const&)> const& report)
{
    if (!is_symbol_name(keyword)) {
        // An empty keyword needs no symbol and is passed over without a message.
        if (!keyword.empty()) {
            report("line " + std::to_string(line_number) + ": the keyword cannot name a symbol file; it shows the "
                   + "All Photos symbol");
        }
        return;
    }
    auto const file = options.root / PicturePaths::symbol_file(options.collection, keyword);
    std::error_code ec;
    // An existing symbol is kept, whatever it shows. If the check itself fails, exists gives false
    // and the symbol is painted.
    if (std::filesystem::exists(file, ec)) {
        return;
    }
    auto written = write_jpeg(file, WallpaperPainter::paint_symbol(keyword, k_symbol_size), JpegUse::Symbol);
    if (!written) {
        report("cannot write " + file.string() + ": " + describe(written.error()));
    }
}

}

// Reports go straight to `report` until the progress bar exists, and through `say` while it is
// shown. An error result carries no summary, so a store failure halfway does not tell how many
// lines were done.
Result<ImportSummary, ImportError> import_pictures(ImportOptions const& options,
                                                   std::function<void(std::string const&)> const& report)
{
    // Checked before anything is read or made, because the word goes into file paths and set names
    // below.
    if (!is_collection_word(options.collection)) {
        report("--collection: letters and digits only, for example Lumora");
        return ImportError::BadCollection;
    }
    auto manifest = read_manifest(options.manifest);
    if (!manifest) {
        report("cannot read the manifest " + options.manifest.string() + describe(manifest.error()));
        return ImportError::NoManifest;
    }
    std::vector<std::string> const lines = std::move(*manifest);
    std::string why;
    auto store = open_store(options.db.string(), 2, why);
    if (!store) {
        report("the store " + printable_store_name(options.db.string()) + ": " + why);
        return ImportError::Store;
    }
    auto phone = (*store)->ensure_set(options.collection, SetKind::Phone);
    auto tablet = (*store)->ensure_set(options.collection, SetKind::Tablet);
    if (!phone || !tablet) {
        report("the store: the sets of " + options.collection + " cannot be made");
        return ImportError::Store;
    }
    auto highest_phone = (*store)->highest_id(*phone);
    auto highest_tablet = (*store)->highest_id(*tablet);
    if (!highest_phone || !highest_tablet) {
        report("the store: " + describe(!highest_phone ? highest_phone.error() : highest_tablet.error()));
        return ImportError::Store;
    }
    // Held in 64 bits so that adding 1 to the highest 32-bit identifier cannot overflow; the loop
    // tests the range before it narrows the value. With 40 as the highest in the phone set and 42
    // in the tablet set, the next picture is 43 in both.
    std::int64_t next_id = static_cast<std::int64_t>(std::max(*highest_phone, *highest_tablet)) + 1;
    // Empty when the manifest is named without a folder; relative picture paths then count from
    // the working directory.
    std::filesystem::path const base = options.manifest.parent_path();

    ImportSummary summary;
    // The total counts all lines, blank ones too, and matches the loop, which advances once for
    // each.
    ProgressBar progress("pictures", lines.size());
    // Clears the bar for the message and draws it again after; calling `report` directly here
    // would write into the bar's line.
    auto const say = [&](std::string const& line) { progress.above([&] { report(line); }); };
    // Reports and counts only. The caller must leave the line itself with `continue`, and must
    // call this once per line, as the summary counts skipped lines and not problems.
    auto const skip = [&](std::size_t number, std::string const& why) {
        say("line " + std::to_string(number) + ": " + why + "; skipped");
        ++summary.skipped;
    };
    // The bar advances in the loop head, so a `continue` anywhere below still counts its line.
    for (std::size_t i = 0; i < lines.size(); ++i, progress.advance()) {
        std::size_t const number = i + 1;
        std::string_view line = lines[i];
        // A UTF-8 byte order mark at the start of the file would otherwise become part of the
        // first path.
        if (i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") {
            line.remove_prefix(3);
        }
        // The manifest is read in binary and split at "\n", so a file with "\r\n" endings leaves a
        // "\r" that would stick to the last field.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A blank line is not a mistake: it is neither reported nor counted as skipped.
        if (is_blank(line)) {
            continue;
        }
        auto fields = split_csv_line(line);
        if (!fields) {
            skip(number, "a quote is not closed");
            continue;
        }
        // The commas decide: "a.jpg,,," has four fields and is a new picture without keywords,
        // "a.jpg,,,,7" has five and names identifier 7.
        if (fields->size() != 4 && fields->size() != 5) {
            skip(number, "wants path,KeyA,KeyB,KeyC or path,,,,ID");
            continue;
        }
        std::array<std::string, 3> keys { (*fields)[1], (*fields)[2], (*fields)[3] };
        bool keys_ok = true;
        // Stops at the first bad keyword, so a line with several is reported and counted once.
        // Lines with a fifth field pass this check too, although their keywords are not stored.
        for (int slot = 0; slot < 3 && keys_ok; ++slot) {
            if (!is_storable_keyword(keys[static_cast<std::size_t>(slot)])) {
                skip(number, std::string(k_slot_names[slot]) + " holds \";\", a control character or broken UTF-8");
                keys_ok = false;
            }
        }
        if (!keys_ok) {
            continue;
        }
        std::filesystem::path file = (*fields)[0];
        if (file.is_relative()) {
            file = base / file;
        }
        auto bytes = read_picture_file(file);
        if (!bytes) {
            skip(number, "cannot read " + file.string());
            continue;
        }
        // The header is read before decoding, so a source it refuses never has its pixels
        // unpacked. Its size and format are also what the original's row records.
        auto header = read_source_header(std::span<std::uint8_t const>(bytes->data(), bytes->size()));
        if (!header) {
            skip(number, file.string() + " " + describe(header.error()));
            continue;
        }
        // Lines with a fifth field are decoded as well, so a file that has a good header but does
        // not decode cannot become an original.
        auto picture = gfx::decode_image(std::span<std::uint8_t const>(bytes->data(), bytes->size()));
        if (!picture || picture->empty()) {
            skip(number, file.string() + " is not a readable JPEG or PNG picture");
            continue;
        }
        if (fields->size() == 5) {
            // An original for a picture of a collection made before originals were kept.
            auto id = existing_identifier(**store, *phone, *tablet, options.collection, (*fields)[4]);
            if (!id) {
                skip(number, describe(id.error()));
                continue;
            }
            if (auto kept = keep_original(options, **store, *id, *header, *bytes); !kept) {
                skip(number, "cannot keep its original (" + describe(kept.error()) + ")");
                continue;
            }
            ++summary.originals_added;
            continue;
        }
        // next_id no longer moves once this is reached, so later new pictures are skipped as well,
        // while lines with a fifth field still work.
        if (next_id > std::numeric_limits<std::int32_t>::max()) {
            skip(number, "no identifier is left");
            continue;
        }
        auto const id = static_cast<std::int32_t>(next_id);
        auto written = write_set_files(options, SetKind::Phone, id, *picture);
        // The tablet files are tried only after the phone files; `written` holds the first
        // failure.
        if (written) {
            written = write_set_files(options, SetKind::Tablet, id, *picture);
        }
        // next_id is not advanced for a skipped line, so the next usable picture takes the same
        // identifier and writes its set files to the same paths.
        if (!written) {
            skip(number,
                 "cannot write its pictures below " + options.root.string() + " (" + describe(written.error()) + ")");
            continue;
        }
        // The file is written here and not through keep_original, because that would also add the
        // original's row, and here the rows of both sets have to come first.
        auto const original = original_file(options.collection, id, header->format);
        if (auto kept = write_file_atomically(options.root / original,
                                              std::span<std::uint8_t const>(bytes->data(), bytes->size()), 0644);
            !kept) {
            skip(number, "cannot write " + original.string() + " (" + kept.error().message() + ")");
            continue;
        }
        // A new picture starts with 0 likes. The same record goes into both sets, which keeps
        // identifier and keywords equal in them.
        PictureRecord const record { id, 0, keys };
        auto added_phone = (*store)->add_pictures(*phone, { record });
        // If the phone set refused the record, the tablet set is not tried and the failure is
        // passed along; the report below picks the error of the step that failed.
        auto added_tablet = added_phone ? (*store)->add_pictures(*tablet, { record }) : added_phone;
        if (!added_phone || !added_tablet) {
            say("the store: " + std::string(describe(added_phone ? added_tablet.error() : added_phone.error())));
            return ImportError::Store;
        }
        auto recorded = (*store)->add_original(options.collection,
                                               OriginalRecord { id, header->width, header->height, header->format });
        if (!recorded) {
            say("the store: " + std::string(describe(recorded.error())));
            return ImportError::Store;
        }
        for (auto const& keyword : keys) {
            ensure_symbol(options, keyword, number, say);
        }
        if (summary.first_id == 0) {
            summary.first_id = id;
        }
        summary.last_id = id;
        ++summary.imported;
        // Advanced only after a complete import, so the identifiers of one run have no gaps: two
        // good lines with a bad one between them become 43 and 44, and "43 to 44" in the closing
        // message is exact.
        ++next_id;
    }
    // From here on the bar is not drawn again, so messages may go directly to `report`.
    progress.finish();
    auto const all_photos = options.root / PicturePaths::all_photos_symbol(options.collection);
    std::error_code ec;
    // A run that only added originals does not paint this symbol. A failure to write it is
    // reported, but the import still counts as done.
    if (summary.imported > 0 && !std::filesystem::exists(all_photos, ec)) {
        auto written = write_jpeg(all_photos, WallpaperPainter::paint_all_photos(k_symbol_size), JpegUse::Symbol);
        if (!written) {
            report("cannot write the all-pictures symbol " + all_photos.string() + ": " + describe(written.error()));
        }
    }
    return summary;
}

// Gives the process exit code: 2 for a bad collection word, 1 for an unreadable manifest or a
// store failure, and 0 otherwise, even when every line was skipped.
int run_import(ImportOptions const& options)
{
    auto const report
        = [](std::string const& line) { std::fprintf(stderr, "lumora-server import: %s\n", line.c_str()); };
    auto result = import_pictures(options, report);
    if (!result) {
        return result.error() == ImportError::BadCollection ? 2 : 1;
    }
    if (result->imported > 0) {
        std::fprintf(stderr, "lumora-server import: %zu pictures added as %d to %d, %zu lines skipped\n",
                     result->imported, result->first_id, result->last_id, result->skipped);
    } else if (result->originals_added == 0) {
        std::fprintf(stderr, "lumora-server import: nothing added, %zu lines skipped\n", result->skipped);
    }
    if (result->originals_added > 0) {
        std::fprintf(stderr, "lumora-server import: %zu originals added to pictures already there\n",
                     result->originals_added);
    }
    return 0;
}

}
