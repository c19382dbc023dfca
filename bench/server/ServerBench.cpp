// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The costs behind the catalog server's choices: making a catalog of 10,000 pictures (what a
// change costs the first catalog request after it), answering from the cache (what every
// other request costs), and drawing the pictures of one identifier (what seeding costs each).

#include "platform/gfx/Codec.h"
#include "server/http/CatalogCache.h"
#include "server/http/CatalogFile.h"
#include "server/seed/SampleCollection.h"
#include "server/seed/Vocabulary.h"
#include "server/seed/WallpaperPainter.h"
#include "server/store/GroupedLikes.h"
#include "server/store/SqliteStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace lumora::server;

constexpr int k_pictures = 10000;

// Ids run from 1 upwards without gaps, so the fixed ids 5000 and 50000 used below exist. Likes
// stay within 0 to 499: id 72 gets 504 % 500 = 4.
std::vector<PictureRecord> records(int count = k_pictures)
{
    std::vector<PictureRecord> list;
    for (int id = 1; id <= count; ++id) {
        list.push_back(PictureRecord { id, id * 7 % 500, Vocabulary::keywords(Vocabulary::look(id)) });
    }
    return list;
}

// A store of 10,000 phone pictures in a private temporary file, removed at the end.
struct BenchStore {
    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    PictureSet set;

    explicit BenchStore(int pictures = k_pictures)
    {
        // mkdtemp replaces the X's in place, so it needs a writable string and not a literal.
        std::string pattern = "/tmp/lumora-bench-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        store = std::move(*SqliteStore::open(folder / "store.sqlite"));
        set = *store->ensure_set("Lumora", SetKind::Phone);
        if (!store->add_pictures(set, records(pictures)))
            throw std::runtime_error("the bench store took no pictures");
    }
    ~BenchStore()
    {
        // Members are destroyed only after this body has run, so the store is closed by hand
        // before its folder is removed.
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_WriteCatalog(benchmark::State& state)
{
    auto const list = records();
    PictureSet const set { 1, "Lumora", SetKind::Phone };
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = write_catalog(set, list);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteCatalog)->Unit(benchmark::kMillisecond);

// The cache is not told of the like through apply(), so get() finds a version other than its own
// and takes a fresh snapshot, writing all 10,000 pieces again.
void BM_CatalogAfterALike(benchmark::State& state)
{
    BenchStore bench;
    CatalogCache cache(*bench.store);
    for (auto _ : state) {
        if (!bench.store->change_likes(bench.set, 5000, +1))
            state.SkipWithError("change_likes failed");
        auto catalog = cache.get(bench.set);
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(BM_CatalogAfterALike)->Unit(benchmark::kMillisecond);

void BM_CatalogUnchanged(benchmark::State& state)
{
    BenchStore bench;
    CatalogCache cache(*bench.store);
    // The first get() makes the catalog outside the timing; later ones still ask the store for the
    // set's version, then hand out the body already joined.
    if (!cache.get(bench.set))
        state.SkipWithError("the catalog was not made");
    for (auto _ : state) {
        auto catalog = cache.get(bench.set);
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(BM_CatalogUnchanged)->Unit(benchmark::kMicrosecond);

// The same like as in BM_CatalogAfterALike with no catalog after it, so the difference between the
// two is the catalog's share.
void BM_Like(benchmark::State& state)
{
    BenchStore bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store->change_likes(bench.set, 5000, +1));
    }
}
BENCHMARK(BM_Like)->Unit(benchmark::kMicrosecond);

// What SQLite itself does: the like statement 100 times per transaction, nothing around it.
void BM_RawSqliteIncrementsInBatchesOf100(benchmark::State& state)
{
    BenchStore bench;
    sqlite3* db = nullptr;
    sqlite3_open((bench.folder / "store.sqlite").c_str(), &db);
    // This is a second connection to the file BenchStore holds open; synchronous is a setting of
    // each connection, so it has to be set here.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    // The new count is kept within 0 and 2147483647: at the top, +1 changes nothing, and at 0
    // neither does -1.
    sqlite3_prepare_v2(db,
                       "UPDATE pictures SET likes = MAX(0, MIN(2147483647, likes + ?3)) "
                       "WHERE set_key = ?1 AND id = ?2 RETURNING likes",
                       -1, &update, nullptr);
    int id = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 100; ++i) {
            sqlite3_bind_int64(update, 1, bench.set.key);
            // Walks ids 1 to 10,000 and starts over, so 100 rounds touch each picture once.
            sqlite3_bind_int(update, 2, 1 + (id++ % k_pictures));
            sqlite3_bind_int(update, 3, 1);
            // RETURNING makes the update yield a row, so it is stepped until done; the reset is
            // needed before the next values can be bound.
            while (sqlite3_step(update) == SQLITE_ROW) { }
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses a connection with a live statement, so the statement goes first; both
    // go before BenchStore removes the folder.
    sqlite3_finalize(update);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RawSqliteIncrementsInBatchesOf100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The store's own batch call with 100 likes.
void BM_LikesTogetherInBatchesOf100(benchmark::State& state)
{
    BenchStore bench;
    std::vector<LikeChange> changes;
    changes.reserve(100);
    for (int i = 0; i < 100; ++i) {
        // Ids 1, 98, 195 up to 9604: 99 * 97 = 9603 stays below 10,000, so the 100 changes fall on
        // 100 different pictures.
        changes.push_back(LikeChange { bench.set, 1 + i * 97 % k_pictures, +1 });
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store->change_likes_together(changes));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LikesTogetherInBatchesOf100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A like through the server's path at 100,000 pictures, then the catalog: the cache patches one
// record and joins the pieces instead of reading and writing the whole set.
void BM_CatalogAfterALikeAt100000Pictures(benchmark::State& state)
{
    BenchStore bench(100000);
    CatalogCache cache(*bench.store);
    // Declared after the cache, so that likes, whose callback refers to the cache, is destroyed
    // first.
    GroupedLikes likes(*bench.store);
    likes.on_committed([&](auto const& changes, auto const& batch) { cache.apply(changes, batch); });
    // apply() skips a set that has no entry yet, so the catalog must be made before the first
    // like.
    if (!cache.get(bench.set))
        throw std::runtime_error("the bench catalog could not be read");
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (!likes.change_likes(bench.set, 50000, +1))
            throw std::runtime_error("the bench like was not stored");
        // apply() has to have run by now for the versions to match; then served() only joins the
        // pieces, else the whole set is read again.
        auto catalog = cache.get(bench.set);
        bytes = catalog->body->size();
        benchmark::DoNotOptimize(catalog);
    }
    state.counters["catalog_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CatalogAfterALikeAt100000Pictures)->Unit(benchmark::kMillisecond);

// The pictures of one identifier of each scene, drawn once, cut to both sets and encoded as the
// seed does.
void BM_DrawWallpaperPair(benchmark::State& state)
{
    auto const scene = static_cast<std::int32_t>(state.range(0));
    auto const source_size = sample_source_size();
    for (auto _ : state) {
        // One painting serves both sets, so a round is one paint, two cuts and four JPEG
        // encodings. The identifiers are 1 to 6, one above the argument.
        auto const source
            = WallpaperPainter::paint(Vocabulary::look(scene + 1), source_size.width, source_size.height, 42);
        for (SetKind kind : { SetKind::Phone, SetKind::Tablet }) {
            auto const pictures = cut_for_set(source, kind);
            auto jpeg = lumora::gfx::encode_jpeg(pictures.full, 90);
            auto small = lumora::gfx::encode_jpeg(pictures.thumbnail, 85);
            benchmark::DoNotOptimize(jpeg);
            benchmark::DoNotOptimize(small);
        }
    }
}
BENCHMARK(BM_DrawWallpaperPair)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}
