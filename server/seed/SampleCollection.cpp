// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/SampleCollection.h"

#include "platform/core/FileWrites.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "server/core/Keyword.h"
#include "server/core/OriginalFiles.h"
#include "server/core/PicturePaths.h"
#include "server/seed/ProgressBar.h"
#include "server/seed/Vocabulary.h"
#include "server/seed/WallpaperPainter.h"
#include "server/store/StoreOpener.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::server {

namespace {

// Builds a sample collection on disk and in the store, and holds the cutting and JPEG helpers that
// the importer uses too. seed_collection checks its options, lists the missing files as jobs and
// lets several threads draw them through one Seeder; then it writes the other-apps address and
// adds the rows. Looks, keywords, seeds and starting likes all derive from the identifier, so
// files and rows worked out at different steps describe the same picture. Files already present
// are kept, so a run that was interrupted can be started again.
constexpr int k_symbol_size = 480;

constexpr SetKind k_sets[] = { SetKind::Phone, SetKind::Tablet };

// One thing to draw: the picture of an identifier with both sets' files cut from it, or a symbol.
struct Job {
    enum class What { Picture, Symbol, AllPhotos };
    What what = What::Picture;
    // Used by Picture jobs only; the two symbol kinds carry 0.
    std::int32_t id = 0;
    // Used by Symbol jobs only.
    std::string keyword;
};

// What decides a sample picture's details, the same for both sets.
std::uint64_t picture_seed(std::int32_t id) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)); }

// A like count to start from, so the popular list has an order to show; each set has its own.
std::int32_t initial_likes(SetKind kind, std::int32_t id)
{
    // Doubling the identifier and using the lowest bit for the set gives each pair its own seed:
    // identifier 5 becomes 10 for the phone set and 11 for the tablet set.
    std::uint64_t const set_seed
        = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 1) | (kind == SetKind::Tablet ? 1u : 0u);
    // The products wrap around, which is well defined for unsigned numbers and wanted for mixing.
    std::uint64_t z = set_seed * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ull;
    // The shift leaves 31 bits and the remainder lies in 0 to 239, so the cast cannot overflow.
    return static_cast<std::int32_t>((z >> 33) % 240);
}

bool is_file(std::filesystem::path const& file)
{
    // An error, such as a folder that may not be searched, gives false: the file then counts as
    // missing.
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// Carries out jobs for several threads at once. It copies nothing: options, report function and
// progress bar are held by reference and must outlive it. Its one changing member is an atomic
// counter, and messages are put in sequence by the bar's lock.
class Seeder {
public:
    Seeder(SeedOptions const& options, std::function<void(std::string const&)> const& report, ProgressBar& progress)
        : m_options(options)
        , m_report(report)
        , m_progress(progress)
    {
    }

    // False means that a file could not be written; the reason has been reported by then.
    bool run_job(Job const& job) { return job.what == Job::What::Picture ? draw_picture(job) : draw_symbol(job); }

    std::size_t files_made() const { return m_files_made; }

    std::filesystem::path under_root(std::filesystem::path const& relative) const { return m_options.root / relative; }

    void report(std::string const& line)
    {
        // The bar holds its lock while m_report runs, so messages from different threads do not
        // mix and m_report needs no lock of its own.
        m_progress.above([&] { m_report(line); });
    }

private:
    std::filesystem::path picture_file(SetKind kind, PictureSize size, std::int32_t id) const
    {
        return under_root(PicturePaths::picture_file(m_options.collection, kind, size, id));
    }

    std::filesystem::path original(std::int32_t id) const
    {
        return under_root(original_file(m_options.collection, id, OriginalFormat::Jpeg));
    }

    // Both sizes are needed; with only one of them present, draw_picture writes just the other.
    bool set_is_complete(SetKind kind, std::int32_t id) const
    {
        return is_file(picture_file(kind, PictureSize::Full, id))
            && is_file(picture_file(kind, PictureSize::Thumbnail, id));
    }

    // Draws the identifier's picture once and cuts each set's missing files from it.
    bool draw_picture(Job const& job)
    {
        // The picture is painted whole even if a single thumbnail is missing, because the files of
        // both sets and the original come from the same source.
        auto const source_size = sample_source_size(m_options.original_side);
        gfx::Image const source = WallpaperPainter::paint(Vocabulary::look(job.id), source_size.width,
                                                          source_size.height, picture_seed(job.id));
        auto const original_file = original(job.id);
        // The order of the tests matters: the write is reached only if originals are wanted and
        // this one is missing. A side of 0 keeps no originals.
        if (m_options.original_side > 0 && !is_file(original_file)
            && !write_reporting(original_file, source, JpegUse::Original)) {
            return false;
        }
        for (SetKind kind : k_sets) {
            if (set_is_complete(kind, job.id)) {
                continue;
            }
            auto const pictures = cut_for_set(source, kind);
            auto const full_file = picture_file(kind, PictureSize::Full, job.id);
            auto const small_file = picture_file(kind, PictureSize::Thumbnail, job.id);
            // A file already there passes without being written. After a failed full file the
            // thumbnail is not tried.
            if (!(is_file(full_file) || write_reporting(full_file, pictures.full, JpegUse::Full))
                || !(is_file(small_file) || write_reporting(small_file, pictures.thumbnail, JpegUse::Thumbnail))) {
                return false;
            }
            // Adds one for each set completed, whether one or two files were written; the original
            // is not counted.
            ++m_files_made;
        }
        return true;
    }

    bool draw_symbol(Job const& job)
    {
        bool const all = job.what == Job::What::AllPhotos;
        auto const relative = all ? PicturePaths::all_photos_symbol(m_options.collection)
                                  : PicturePaths::symbol_file(m_options.collection, job.keyword);
        auto const file = under_root(relative);
        gfx::Image const image = all ? WallpaperPainter::paint_all_photos(k_symbol_size)
                                     : WallpaperPainter::paint_symbol(job.keyword, k_symbol_size);
        // Writes without looking for an existing file, since missing_files lists only symbols that
        // are not there.
        if (!write_reporting(file, image, JpegUse::Symbol)) {
            return false;
        }
        ++m_files_made;
        return true;
    }

    // Writes one JPEG; a failure is reported with the file and the reason.
    bool write_reporting(std::filesystem::path const& file, gfx::Image const& image, JpegUse use)
    {
        auto written = write_jpeg(file, image, use);
        if (!written) {
            report("cannot write " + file.string() + ": " + describe(written.error()));
        }
        return written.ok();
    }

    SeedOptions const& m_options;
    std::function<void(std::string const&)> const& m_report;
    ProgressBar& m_progress;
    std::atomic<std::size_t> m_files_made { 0 };
};

// Makes one job per picture however many of its files are missing, so no two jobs write the same
// picture's files.
std::vector<Job> missing_files(SeedOptions const& options)
{
    std::vector<Job> jobs;
    auto const root = [&](std::filesystem::path const& relative) { return options.root / relative; };
    // A set, because pictures share keywords: each symbol must be drawn once, and two threads must
    // not write the same file.
    std::set<std::string> keywords;
    auto const have_set = [&](SetKind kind, std::int32_t id) {
        return is_file(root(PicturePaths::picture_file(options.collection, kind, PictureSize::Full, id)))
            && is_file(root(PicturePaths::picture_file(options.collection, kind, PictureSize::Thumbnail, id)));
    };
    for (std::int32_t id = 1; id <= options.pictures; ++id) {
        bool const have_original = is_file(root(original_file(options.collection, id, OriginalFormat::Jpeg)));
        if (!have_set(SetKind::Phone, id) || !have_set(SetKind::Tablet, id) || !have_original) {
            jobs.push_back(Job { Job::What::Picture, id, {} });
        }
        // Collected for complete pictures as well, since a symbol can be missing when the pictures
        // are all there.
        for (auto& keyword : Vocabulary::keywords(Vocabulary::look(id))) {
            keywords.insert(std::move(keyword));
        }
    }
    for (auto const& keyword : keywords) {
        if (!is_file(root(PicturePaths::symbol_file(options.collection, keyword)))) {
            jobs.push_back(Job { Job::What::Symbol, 0, keyword });
        }
    }
    if (!is_file(root(PicturePaths::all_photos_symbol(options.collection)))) {
        jobs.push_back(Job { Job::What::AllPhotos, 0, {} });
    }
    return jobs;
}

// The file the app reads the maker's other apps from; the error is the failed call's reason.
Result<Ok, SystemError> write_other_apps(SeedOptions const& options)
{
    auto const file = options.root / PicturePaths::other_apps_file();
    // Only a regular file of the address's own size is read: reading a folder in its place throws,
    // and a file of another size cannot hold it.
    std::error_code size_error;
    if (is_file(file) && std::filesystem::file_size(file, size_error) == options.other_apps_url.size() && !size_error) {
        std::ifstream in(file, std::ios::binary);
        std::string const current((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in && current == options.other_apps_url) {
            // A file that holds the address already is left untouched.
            return Ok {};
        }
    }
    // The whole content is the address: the app opens exactly what it reads.
    return write_file_atomically(file, std::string_view(options.other_apps_url), 0644);
}

}

PictureSize2D full_size(SetKind kind)
{
    return kind == SetKind::Phone ? PictureSize2D { 720, 1280 } : PictureSize2D { 1280, 800 };
}

PictureSize2D thumbnail_size(SetKind kind)
{
    auto const full = full_size(kind);
    // Adding 1 rounds a third to the nearest pixel: 720 by 1280 gives 240 by 427, and 1280 by 800
    // gives 427 by 267.
    return { (full.width + 1) / 3, (full.height + 1) / 3 };
}

SetPictures cut_for_set(gfx::Image const& source, SetKind kind)
{
    auto const size = full_size(kind);
    auto const small = thumbnail_size(kind);
    // The cast is needed, as the whole-number division 720 / 1280 would give an aspect of 0
    // instead of 0.5625.
    auto cropped = gfx::crop_to_aspect(source, static_cast<double>(size.width) / size.height);
    SetPictures pictures;
    // A cut at the set's own size is kept as it is, not copied.
    pictures.full = cropped.width == size.width && cropped.height == size.height
        ? std::move(cropped)
        : gfx::resize(cropped, size.width, size.height);
    // Scaled from the finished full picture and not from the source, so both show the same cut.
    pictures.thumbnail = gfx::resize(pictures.full, small.width, small.height);
    return pictures;
}

PictureSize2D sample_source_size(int original_side)
{
    auto const phone = full_size(SetKind::Phone);
    auto const tablet = full_size(SetKind::Tablet);
    // At least the longest side of either set, so a square of this size covers both shapes without
    // enlarging. A side of 0 or 1000 becomes 1280, one of 3840 stays.
    int const side = std::max({ original_side, phone.width, phone.height, tablet.width, tablet.height });
    return { side, side };
}

int jpeg_quality(JpegUse use)
{
    switch (use) {
    case JpegUse::Full: return 90;
    case JpegUse::Thumbnail: return 85;
    case JpegUse::Symbol: return 88;
    case JpegUse::Original: return 92;
    }
    // Reached only by a value outside the enum; the switch covers the named ones.
    return 90;
}

std::string describe(JpegWriteError const& error)
{
    // `encoded` tells which member counts: the codec error before encoding succeeded, the system
    // error after.
    if (!error.encoded) {
        return "JPEG " + std::string(gfx::to_string(error.codec));
    }
    return error.system.message();
}

Result<Ok, JpegWriteError> write_jpeg(std::filesystem::path const& file, gfx::Image const& image, JpegUse use)
{
    // Encoded fully in memory first, so a picture that cannot be encoded leaves the file on disk
    // as it was.
    auto jpeg = gfx::encode_jpeg(image, jpeg_quality(use));
    if (!jpeg) {
        return JpegWriteError { false, jpeg.error(), {} };
    }
    auto written = write_file_atomically(file, std::span<std::uint8_t const>(jpeg->data(), jpeg->size()), 0644);
    if (!written) {
        // The codec value only fills its place here; with `encoded` true, describe does not read
        // it.
        return JpegWriteError { true, gfx::CodecError::EncodeFailed, written.error() };
    }
    return Ok {};
}

bool is_other_apps_address(std::string_view address)
{
    constexpr std::string_view scheme = "https://";
    // Compared exactly, so a scheme in capitals is refused.
    if (address.substr(0, scheme.size()) != scheme) {
        return false;
    }
    // Read as unsigned, so that bytes of 0x80 and above are not negative and mistaken for control
    // characters. They pass here and may stand in the path, but not in the host.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    std::string_view const rest = address.substr(scheme.size());
    // Ends at the first "/", "?" or "#", or takes everything if there is none; a port stays part
    // of it.
    std::string_view const host = rest.substr(0, rest.find_first_of("/?#"));
    // An empty host must be turned away here, because front() below needs at least one character.
    if (host.empty() || host.find('@') != std::string_view::npos) {
        return false;
    }
    return std::all_of(host.begin(), host.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                               || c == '-' || c == ':';
                       })
        && host.front() != ':' && host.front() != '.';
}

// Both options are checked before the store is opened or a file is written. When a later step
// fails, the files made so far stay, and the next run lists only what is still missing.
Result<SeedSummary, SeedError> seed_collection(SeedOptions const& options,
                                               std::function<void(std::string const&)> const& report)
{
    if (!is_collection_word(options.collection)) {
        report("--collection: letters and digits only, for example Lumora");
        return SeedError::BadCollection;
    }
    if (!is_other_apps_address(options.other_apps_url)) {
        report("--other-apps-url: an https address with a host, for example https://apps.lumora.example/");
        return SeedError::BadAddress;
    }
    std::string why;
    auto store = open_store(options.db.string(), 2, why);
    if (!store) {
        report("the store " + printable_store_name(options.db.string()) + ": " + why);
        return SeedError::Store;
    }

    SeedSummary summary;
    // Complete before the first thread starts and not changed after, so the threads can read it
    // without a lock.
    auto const jobs = missing_files(options);
    {
        // Declared before the seeder, which refers to it. It ends with this block, so the reports
        // further down can go straight to `report`.
        ProgressBar progress("pictures and symbols", jobs.size());
        Seeder seeder(options, report, progress);
        std::atomic<std::size_t> next { 0 };
        std::atomic<bool> failed { false };
        // A picture being drawn takes about 250 MB (its 4K canvas in floats, the picture, the cuts):
        // at most six at once.
        int const threads = options.threads > 0
            ? options.threads
            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
        auto const work = [&] {
            // Each thread takes its next index from the shared counter, so no job is done twice
            // and quick threads do more of them. After a failure the others finish the job they
            // are on and take no new one.
            for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
                if (!seeder.run_job(jobs[i])) {
                    failed = true;
                }
                progress.advance();
            }
        };
        std::vector<std::thread> workers;
        // Starts at 1 because the calling thread works too: 4 threads and 10 jobs start 3 more,
        // and with one job or none no thread is started.
        for (int i = 1; i < std::min<int>(threads, static_cast<int>(jobs.size())); ++i) {
            workers.emplace_back(work);
        }
        work();
        // All threads must have ended before `failed` and the file count are read, and before the
        // locals they use by reference go away.
        for (auto& worker : workers) {
            worker.join();
        }
        progress.finish();
        if (failed) {
            return SeedError::Files;
        }
        summary.files_made = seeder.files_made();
    }
    if (auto written = write_other_apps(options); !written) {
        report("cannot write " + (options.root / PicturePaths::other_apps_file()).string() + ": "
               + written.error().message());
        return SeedError::Files;
    }

    // Rows last: a catalog never lists a picture whose files are not there yet.
    for (SetKind kind : k_sets) {
        auto set = (*store)->ensure_set(options.collection, kind);
        if (!set) {
            report("the store: the set " + options.collection + std::string(table_suffix(kind)) + " cannot be made");
            return SeedError::Store;
        }
        std::vector<PictureRecord> records;
        records.reserve(static_cast<std::size_t>(options.pictures));
        for (std::int32_t id = 1; id <= options.pictures; ++id) {
            // Keywords depend on the identifier alone and are equal in both sets; the likes depend
            // on the set too.
            records.push_back(
                PictureRecord { id, initial_likes(kind, id), Vocabulary::keywords(Vocabulary::look(id)) });
        }
        auto added = (*store)->add_pictures(*set, records);
        if (!added) {
            report("the store: " + std::string(describe(added.error())));
            return SeedError::Store;
        }
        // Sums both sets, so 120 pictures new to each of them count as 240 rows.
        summary.records_added += *added;
    }
    // The same function that draw_picture uses, so the recorded size is the size it paints.
    auto const source = sample_source_size(options.original_side);
    // With an original_side of 0 the loop does not run: draw_picture writes no originals then, and
    // none are recorded.
    for (std::int32_t id = 1; id <= options.pictures && options.original_side > 0; ++id) {
        auto added = (*store)->add_original(options.collection,
                                            OriginalRecord { id, source.width, source.height, OriginalFormat::Jpeg });
        if (!added) {
            report("the store: " + std::string(describe(added.error())));
            return SeedError::Store;
        }
    }
    return summary;
}

// Gives the process exit code: 2 for a bad collection word or address, 1 when files or the store
// failed, 0 when the collection is ready.
int run_seed(SeedOptions const& options)
{
    auto const report = [](std::string const& line) { std::fprintf(stderr, "lumora-server seed: %s\n", line.c_str()); };
    auto result = seed_collection(options, report);
    if (!result) {
        return result.error() == SeedError::BadCollection || result.error() == SeedError::BadAddress ? 2 : 1;
    }
    std::fprintf(stderr, "lumora-server seed: %s ready, %d pictures per set (%zu files drawn, %zu rows added)\n",
                 options.collection.c_str(), options.pictures, result->files_made, result->records_added);
    return 0;
}

}
