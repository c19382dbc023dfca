// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What a picture at a size costs the server to render, printed as figures:
//   bench_sized fixture FILE            draws a 6000x4000 sample picture (with fine grain) as a JPEG
//   bench_sized render FILE WxH [N]     renders it N times (default 5) at that size as the server
//                                       does; prints the best and the median time, and the memory
//                                       the first render took beside the original's decoded size
//   bench_sized thumbnail FILE WxH [N]  the same with libvips's own vips_thumbnail (centre crop, never
//                                       up), in this process: the reference without a program's start
// bench/server/sized_pictures.sh runs it beside `vips thumbnail` on the same core.

#include "platform/gfx/Codec.h"
#include "protocol/SizedPicture.h"
#include "server/fit/FitRenderer.h"
#include "server/seed/Vocabulary.h"
#include "server/seed/WallpaperPainter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace lumora;
using namespace lumora::server;

long peak_rss_kb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long rss_kb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

int fixture(char const* file)
{
    auto picture = WallpaperPainter::paint(Vocabulary::look(7), 6000, 4000, 7);
    // Grain of one pixel everywhere, as a photograph has, so that the JPEG is of a photograph's size.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        noise = noise * 1664525u + 1013904223u;
        int const d = static_cast<int>(noise >> 28) - 8;
        for (int c = 0; c < 3; ++c) {
            picture.rgba[i + c] = static_cast<std::uint8_t>(std::clamp(picture.rgba[i + c] + d, 0, 255));
        }
    }
    auto jpeg = gfx::encode_jpeg(picture, 92);
    if (!jpeg) {
        return 1;
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char const*>(jpeg->data()), jpeg->size());
    std::printf("fixture: %s, 6000x4000, %zu bytes\n", file, jpeg->size());
    return 0;
}

// vips_thumbnail as `vips thumbnail FILE OUT.jpg[Q=90,strip] W --height H --crop centre --size down
// --no-rotate` runs it.
Result<std::vector<std::uint8_t>, FitRenderer::Error> thumbnail(int fd, protocol::PixelSize size)
{
    VipsSource* source = vips_source_new_from_descriptor(fd);
    VipsImage* out = nullptr;
    int const failed
        = vips_thumbnail_source(source, &out, size.width, "height", size.height, "crop", VIPS_INTERESTING_CENTRE,
                                "size", VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr);
    g_object_unref(source);
    if (failed) {
        return FitRenderer::Error { FitRenderer::Error::Kind::Library, vips_error_buffer() };
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    int const saved = vips_jpegsave_buffer(out, &buffer, &length, "Q", 90, "strip", TRUE, nullptr);
    g_object_unref(out);
    if (saved) {
        return FitRenderer::Error { FitRenderer::Error::Kind::Library, vips_error_buffer() };
    }
    std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return jpeg;
}

using Renderer = Result<std::vector<std::uint8_t>, FitRenderer::Error> (*)(int, protocol::PixelSize);

int render(char const* what, Renderer renderer, char const* file, char const* size_text, int rounds)
{
    auto size = protocol::SizedPicturePath::parse_size(size_text);
    if (!size) {
        return 2;
    }
    FitRenderer::start_library();
    long const rss_before = rss_kb();
    long const peak_before = peak_rss_kb();
    std::vector<double> times;
    std::size_t bytes = 0;
    long peak_first = 0;
    std::size_t vips_high = 0;
    for (int i = 0; i < rounds; ++i) {
        int const fd = ::open(file, O_RDONLY | O_CLOEXEC);
        auto const started = std::chrono::steady_clock::now();
        auto jpeg = renderer(fd, *size);
        auto const took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
        ::close(fd);
        if (!jpeg) {
            std::fprintf(stderr, "render: %s\n", FitRenderer::describe(jpeg.error()).c_str());
            return 1;
        }
        if (i == 0) {
            peak_first = peak_rss_kb();
            vips_high = vips_tracked_get_mem_highwater();
        }
        bytes = jpeg->size();
        times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    int width = 0, height = 0;
    {
        VipsImage* header = vips_image_new_from_file(file, nullptr);
        width = vips_image_get_width(header);
        height = vips_image_get_height(header);
        g_object_unref(header);
    }
    double const decoded_mb = double(width) * height * 3 / 1e6;
    std::printf("%s %s from %dx%d: best %.1f ms, median %.1f ms over %d, %zu bytes\n", what, size_text, width, height,
                times.front(), times[times.size() / 2], rounds, bytes);
    std::printf("memory of the first render: %.1f MB more resident at its peak (%.1f MB before), libvips's own "
                "buffers at most %.1f MB; the original decoded is %.1f MB (RGB)\n",
                double(std::max(0L, peak_first - std::max(peak_before, rss_before))) / 1024, double(rss_before) / 1024,
                double(vips_high) / 1e6, decoded_mb);
    return 0;
}

}

int main(int argc, char** argv)
{
    std::string const what = argc > 1 ? argv[1] : "";
    if (what == "fixture" && argc == 3) {
        return fixture(argv[2]);
    }
    if ((what == "render" || what == "thumbnail") && (argc == 4 || argc == 5)) {
        int const rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 5;
        return what == "render" ? render("render", FitRenderer::render, argv[2], argv[3], rounds)
                                : render("vips_thumbnail", thumbnail, argv[2], argv[3], rounds);
    }
    std::fprintf(stderr, "usage: bench_sized fixture FILE | render|thumbnail FILE WxH [ROUNDS]\n");
    return 2;
}
