// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What the Home tap costs at 1,000 / 10,000 / 100,000 pictures: the home grid rebuilt with every
// picture (the cells in the window back to the pool, the list sorted, the cells of the rows in view
// given their tiles) and the frame after it (the new tiles' start steps), beside the same at 1,000
// pictures: a grid whose cost is by the screen, not by the catalog, has ratios near 1. The longest
// of the two is what a user sees as the tap's stall. The three apps live side by side and are
// measured in turns, round after round, so a change in the machine's load falls on every size
// alike; the figures are medians. Times are the thread's own processor time, so a machine busy
// with other work adds no waiting for a processor to them (it still shares the caches).
//
//   taskset -c 3 build/bench/bench_home_grid [--rounds N] [--only PICTURES]
// --only measures a single size (for a profiler).
#include "MenuApp.h"

#include <sched.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace lumora;
// The processor time this thread has had, in milliseconds.
double thread_ms()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t const mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double fastest(std::vector<double> const& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

struct Size {
    int pictures = 0;
    int per_round = 1; // small grids are rebuilt a few times a round, for as many samples
    std::unique_ptr<bench::MenuApp> app;
    std::vector<double> rebuilds;
    std::vector<double> next_frames;
};

void rebuild_once(Size& size)
{
    double began = thread_ms();
    size.app->manager->ListeKonturol("Hepsi");
    size.rebuilds.push_back(thread_ms() - began);
    began = thread_ms();
    size.app->step();
    size.next_frames.push_back(thread_ms() - began);
}

int cpus_allowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

}

int main(int argc, char** argv)
{
    int rounds = 41;
    int only = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(3, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0)
            only = std::atoi(argv[i + 1]);
    }
    std::vector<Size> sizes;
    for (int n : { 1000, 10000, 100000 }) {
        if (only == 0 || only == n)
            sizes.push_back({ n, std::max(1, std::min(9, 30000 / n)), nullptr, {}, {} });
    }
    if (sizes.empty()) {
        sizes.push_back({ only, 1, nullptr, {}, {} });
    }
    for (auto& size : sizes) {
        size.app = std::make_unique<bench::MenuApp>(size.pictures, false);
        // The first builds warm the caches of their own data; the rebuilds after them are the ones
        // measured.
        for (int i = 0; i < 2; ++i) {
            size.app->manager->ListeKonturol("Hepsi");
            size.app->step();
        }
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round begins at another size, so none is always measured right after a large one.
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            Size& size = sizes[(k + static_cast<std::size_t>(round)) % sizes.size()];
            for (int r = 0; r < size.per_round; ++r)
                rebuild_once(size);
        }
    }

    int const cpus = cpus_allowed();
    std::printf("The Home tap: the home grid rebuilt with every picture and the frame after it, ms of processor "
                "time (median; %d rounds, sizes in turn; %d CPU%s allowed%s)\n",
                rounds, cpus, cpus == 1 ? "" : "s", cpus == 1 ? "" : ": pin it with taskset -c N");
    std::printf("%10s %8s %10s %8s %14s %8s %10s %10s\n", "pictures", "samples", "rebuild", "ratio", "frame after",
                "ratio", "longest", "fastest");
    bool const has_base = sizes.front().pictures == 1000;
    double const base = has_base ? median(sizes.front().rebuilds) : 0;
    double const base_frame = has_base ? median(sizes.front().next_frames) : 0;
    for (auto const& size : sizes) {
        double const ours = median(size.rebuilds);
        double const frame = median(size.next_frames);
        std::printf("%10d %8zu %10.3f", size.pictures, size.rebuilds.size(), ours);
        if (has_base)
            std::printf(" %7.2fx %14.3f %7.2fx", ours / base, frame, frame / base_frame);
        else
            std::printf(" %8s %14.3f %8s", "-", frame, "-");
        std::printf(" %10.3f %10.3f\n", std::max(ours, frame), fastest(size.rebuilds));
    }
    std::printf("(ratio: against the same figure at 1,000 pictures; longest: the rebuild or the frame after it, "
                "whichever is longer)\n");
    return 0;
}
