// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The disk cache on the UI thread: a hit reads and hashes the whole file, so its cost grows with
// the picture (a thumbnail, a full-size picture); opening the cache reads every entry file.
#include "platform/store/DiskCache.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using lumora::store::DiskCache;

std::filesystem::path bench_folder()
{
    auto folder = std::filesystem::temp_directory_path() / ("lumora-cache-bench-" + std::to_string(::getpid()));
    // A folder the cache makes and marks itself (one that holds other files it would not use).
    std::filesystem::remove_all(folder);
    return folder;
}

void Hit(benchmark::State& state)
{
    auto folder = bench_folder();
    {
        DiskCache cache(folder, std::uint64_t { 1 } << 30);
        std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
        for (std::size_t i = 0; i < bytes.size(); i += 97)
            bytes[i] = static_cast<char>(i);
        cache.store("http://127.0.0.1/picture.jpg", bytes);
        cache.flush();
        for (auto _ : state)
            benchmark::DoNotOptimize(cache.find("http://127.0.0.1/picture.jpg"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(Hit)->Arg(40 << 10)->Arg(4 << 20);

// What storing a downloaded thumbnail, or a whole catalog of 100,000 pictures, costs the thread that
// stores it (the files are written, synced and renamed by the cache's worker, which hashes a large
// reply too; the wait for them is outside the timed loop).
void Store(benchmark::State& state)
{
    auto folder = bench_folder();
    DiskCache cache(folder, std::uint64_t { 1 } << 30);
    std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    std::uint64_t n = 0;
    for (auto _ : state) {
        std::memcpy(bytes.data(), &n, sizeof n);
        cache.store("http://127.0.0.1/picture-" + std::to_string(n++) + ".jpg", bytes);
    }
    cache.flush();
    std::filesystem::remove_all(folder);
}
BENCHMARK(Store)->Arg(40 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(Store)->Arg(24 << 20)->Iterations(10)->Unit(benchmark::kMicrosecond);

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

// What the worker does for one store into a full cache holding `range` entries: the files, then the
// count of every blob on the disk (shared with other processes) and the eviction past the cap.
void StoreWhenFull(benchmark::State& state)
{
    auto folder = bench_folder();
    std::uint64_t const entries = static_cast<std::uint64_t>(state.range(0));
    DiskCache cache(folder, entries * 1000);
    std::string bytes(1000, 'x');
    std::uint64_t n = 0;
    for (; n < entries; ++n) {
        std::memcpy(bytes.data(), &n, sizeof n);
        cache.store("http://127.0.0.1/picture-" + std::to_string(n) + ".jpg", bytes);
    }
    cache.flush();
    for (auto _ : state) {
        std::memcpy(bytes.data(), &n, sizeof n);
        cache.store("http://127.0.0.1/picture-" + std::to_string(n++) + ".jpg", bytes);
        cache.flush();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(StoreWhenFull)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}
