// The disk cache on the UI thread: a hit reads and hashes the whole file, so its cost grows with
// the picture (a thumbnail, a full-size picture); opening the cache reads every entry file.
#include "platform/store/DiskCache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using lumora::store::DiskCache;

std::filesystem::path bench_folder()
{
    auto folder = std::filesystem::temp_directory_path() / ("lumora-cache-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

void Hit(benchmark::State& state)
{
    auto folder = bench_folder();
    DiskCache cache(folder, std::uint64_t { 1 } << 30);
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 97)
        bytes[i] = static_cast<char>(i);
    cache.store("http://127.0.0.1/picture.jpg", bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.find("http://127.0.0.1/picture.jpg"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(Hit)->Arg(40 << 10)->Arg(4 << 20);

void Open(benchmark::State& state)
{
    auto folder = bench_folder();
    {
        DiskCache cache(folder, std::uint64_t { 1 } << 30);
        for (int i = 0; i < state.range(0); ++i)
            cache.store("http://127.0.0.1/picture-" + std::to_string(i) + ".jpg",
                        std::string(1000, static_cast<char>(i)) + std::to_string(i));
    }
    for (auto _ : state) {
        DiskCache cache(folder, std::uint64_t { 1 } << 30);
        benchmark::DoNotOptimize(cache.entry_count());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(Open)->Arg(1000)->Unit(benchmark::kMillisecond);

}
