// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a frame and a grid build cost as the catalog grows, beside what they cannot cost less than:
//  - a frame of the real "Menu" scene while its home grid scrolls (the software renderer, 540 x 960),
//    at 1,000 / 10,000 / 100,000 pictures, beside SDL's software renderer drawing the same tiles
//    (the rectangles and the picture the scene drew, read from it after each frame) and nothing
//    else; ours and SDL alternate frame by frame.
// Prints medians and 95th percentiles in milliseconds and the ratios. The home grid rebuild has a
// program of its own (bench_home_grid).
//
//   build/bench/bench_frames [--frames N]
#include "MenuApp.h"

#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScrollView.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every allocation of the program is counted, so a steady frame can be seen to make none.
namespace {
std::atomic<std::uint64_t> g_allocations { 0 };
bool g_in_frame = false;
}

// A place to stop a debugger at an allocation made by a measured frame.
extern "C" __attribute__((noinline)) void lumora_bench_allocation_in_frame() { asm volatile(""); }

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (g_in_frame)
        lumora_bench_allocation_in_frame();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); } // NOLINT: pairs with the operator new above

namespace {

using namespace lumora;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point began)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

struct Figures {
    double median = 0, p95 = 0;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    return { at(0.5), at(0.95) };
}

// The tiles a frame shows: the grid cells inside the scroll view's viewport.
struct Tile {
    SDL_FRect rect;
};

void visible_tiles(engine::Object& grid, engine::Rect viewport, std::vector<Tile>& out)
{
    out.clear();
    for (std::size_t i = grid.placed_begin(); i < grid.placed_end(); ++i) {
        engine::Object& cell = grid.child(i);
        engine::Rect r = cell.rect();
        if (!cell.active() || !r.overlaps(viewport) || !cell.get<engine::ImageView>())
            continue;
        out.push_back({ { r.x, 960 - r.top(), r.w, r.h } });
    }
}

// SDL's software renderer on a surface of the same size, drawing textured tiles and nothing else.
struct PlainSdl {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = nullptr;

    PlainSdl()
    {
        std::vector<std::uint32_t> pixels(std::size_t { 240 } * 427, 0xff808080u);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 240, 427);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 240 * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    ~PlainSdl()
    {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void draw(std::vector<Tile> const& tiles)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (auto const& t : tiles)
            SDL_RenderCopyF(renderer, texture, nullptr, &t.rect);
    }
};

struct Row {
    int pictures = 0;
    Figures ours, sdl;
    std::size_t tiles = 0;
    double allocations_per_frame = 0;
    double allocations_per_still_frame = 0;
    int drawn = 0; // scrolling frames drawn (each one moves the grid)
};

Row measure(int pictures, int frames)
{
    Row row;
    row.pictures = pictures;
    bench::MenuApp app(pictures, true);
    // The first build grows the pool to the catalog.
    app.manager->ListeKonturol("Hepsi");
    app.step();

    // Every tile revealed, as the walker does one by one.
    engine::Object* grid = app.engine->scene()->find_any("HomeResimKonum");
    for (std::size_t i = 0; i < grid->child_count(); ++i)
        grid->child(i).set_scale(1);
    auto* scroll = app.engine->scene()->find_any("HomeScroll")->get<engine::ScrollView>();
    engine::Rect viewport = app.engine->scene()->find_any("HomeScroll")->rect();
    for (int i = 0; i < 30; ++i)
        app.step();

    PlainSdl plain;
    std::vector<Tile> tiles;
    std::vector<double> ours, sdl;
    float offset = 0, direction = 1;
    std::uint64_t allocations = 0;
    std::uint64_t const drawn_before = app.engine->frames_drawn();
    tiles.reserve(256);
    for (int f = 0; f < frames; ++f) {
        // Scrolls down 3,000 units and back, 12 a frame.
        offset += 12 * direction;
        if (offset > 3000 || offset < 0)
            direction = -direction;
        scroll->set_offset(offset);
        std::uint64_t const allocations_before = g_allocations;
        auto began = Clock::now();
        g_in_frame = true;
        app.step();
        g_in_frame = false;
        ours.push_back(ms_since(began));
        allocations += g_allocations - allocations_before;
        visible_tiles(*grid, viewport, tiles);
        row.tiles = std::max(row.tiles, tiles.size());
        began = Clock::now();
        plain.draw(tiles);
        sdl.push_back(ms_since(began));
    }
    row.allocations_per_frame = static_cast<double>(allocations) / frames;
    row.drawn = static_cast<int>(app.engine->frames_drawn() - drawn_before);
    // Then still: what a frame costs when nothing is scrolled (the last downloads settled first).
    for (int f = 0; f < 120; ++f)
        app.step();
    std::uint64_t const still_before = g_allocations;
    for (int f = 0; f < 60; ++f)
        app.step();
    row.allocations_per_still_frame = static_cast<double>(g_allocations - still_before) / 60;
    row.ours = figures(ours);
    row.sdl = figures(sdl);
    return row;
}

}

int main(int argc, char** argv)
{
    int frames = 600;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(10, std::atoi(argv[i + 1]));
    }
    SDL_SetMainReady();
    SDL_Init(0);
    std::vector<Row> rows;
    for (int n : { 1000, 10000, 100000 })
        rows.push_back(measure(n, frames));

    std::printf("A frame of \"Menu\" while the home grid scrolls (software renderer, 540x960, %d frames), ms\n",
                frames);
    std::printf("%10s %12s %10s %12s %10s %14s %10s %6s %12s %12s\n", "pictures", "ours median", "ours p95",
                "SDL median", "SDL p95", "median ratio", "p95 ratio", "tiles", "allocs/frame", "still frame");
    for (auto const& r : rows)
        std::printf("%10d %12.3f %10.3f %12.3f %10.3f %13.2fx %9.2fx %6zu %12.1f %12.1f\n", r.pictures, r.ours.median,
                    r.ours.p95, r.sdl.median, r.sdl.p95, r.ours.median / r.sdl.median, r.ours.p95 / r.sdl.p95, r.tiles,
                    r.allocations_per_frame, r.allocations_per_still_frame);
    std::printf("(allocations of a scrolling frame: the downloads of tiles coming into view, started and finished)\n");
    for (auto const& r : rows)
        std::printf("%d pictures: %d of %d scrolling frames drawn\n", r.pictures, r.drawn, frames);
    std::printf("100,000 frame against the 1,000 frame (median): %.2fx\n", rows[2].ours.median / rows[0].ours.median);
    SDL_Quit();
    return 0;
}
