// The costs behind the catalog server's choices: making a catalog of 10,000 pictures (what a
// change costs the first catalog request after it), answering from the cache (what every
// other request costs), and drawing one sample wallpaper (what seeding costs per picture).

#include "platform/gfx/Codec.h"
#include "server/http/CatalogCache.h"
#include "server/http/CatalogFile.h"
#include "server/seed/Vocabulary.h"
#include "server/seed/WallpaperPainter.h"
#include "server/store/SqliteStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace lumora::server;

constexpr int k_pictures = 10000;

std::vector<PictureRecord> records()
{
    std::vector<PictureRecord> list;
    for (int id = 1; id <= k_pictures; ++id) {
        list.push_back(PictureRecord { id, id * 7 % 500, Vocabulary::keywords(Vocabulary::look(SetKind::Phone, id)) });
    }
    return list;
}

// A store of 10,000 phone pictures in a private temporary file, removed at the end.
struct BenchStore {
    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    PictureSet set;

    BenchStore()
    {
        std::string pattern = "/tmp/lumora-bench-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        store = std::move(*SqliteStore::open(folder / "store.sqlite"));
        set = *store->ensure_set("Lumora", SetKind::Phone);
        if (!store->add_pictures(set, records()))
            throw std::runtime_error("the bench store took no pictures");
    }
    ~BenchStore()
    {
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
    if (!cache.get(bench.set))
        state.SkipWithError("the catalog was not made");
    for (auto _ : state) {
        auto catalog = cache.get(bench.set);
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(BM_CatalogUnchanged)->Unit(benchmark::kMicrosecond);

void BM_Like(benchmark::State& state)
{
    BenchStore bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store->change_likes(bench.set, 5000, +1));
    }
}
BENCHMARK(BM_Like)->Unit(benchmark::kMicrosecond);

// One phone wallpaper of each scene, drawn and encoded as the seed does.
void BM_DrawPhoneWallpaper(benchmark::State& state)
{
    auto const scene = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        auto const image = WallpaperPainter::paint(Vocabulary::look(SetKind::Phone, scene + 1), 720, 1280, 42);
        auto jpeg = lumora::gfx::encode_jpeg(image, 90);
        benchmark::DoNotOptimize(jpeg);
    }
}
BENCHMARK(BM_DrawPhoneWallpaper)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}
