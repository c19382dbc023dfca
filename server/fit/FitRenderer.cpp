// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/fit/FitRenderer.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <mutex>

namespace lumora::server {

namespace {

std::string vips_failure()
{
    std::string why = vips_error_buffer();
    vips_error_clear();
    while (!why.empty() && why.back() == '\n') {
        why.pop_back();
    }
    return why.empty() ? std::string("libvips failed") : why;
}

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

}

void FitRenderer::start_library()
{
    static std::once_flag started;
    std::call_once(started, [] {
        VIPS_INIT("lumora-server");
        // One thread per render: the render queue decides how many run at once. No operation
        // cache: every result goes to the disk cache, and a cached operation would keep the
        // original's pixels in memory.
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
    });
}

namespace {

// The JPEG decoder's own downscale (1/2, 1/4, 1/8) that still leaves at least the size asked:
// the cut is then never decoded at its full size.
int shrink_on_load(double shrink)
{
    for (int factor : { 8, 4, 2 }) {
        if (shrink >= factor) {
            return factor;
        }
    }
    return 1;
}

bool is_jpeg(VipsImage* image)
{
    char const* loader = nullptr;
    return vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0
        && std::string_view(loader) == "jpegload_source";
}

}

std::string FitRenderer::describe(Error const& error)
{
    return error.kind == Error::Kind::NoCut ? "the original holds no cut of that size" : error.library;
}

Result<std::vector<std::uint8_t>, FitRenderer::Error> FitRenderer::render(int fd, PixelSize size)
{
    start_library();
    std::unique_ptr<VipsSource, Unref> source(vips_source_new_from_descriptor(fd));
    if (!source) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    // The header first: it tells the kind and the size, and costs no pixels.
    std::unique_ptr<VipsImage, Unref> header(
        vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    double const width = vips_image_get_width(header.get());
    double const height = vips_image_get_height(header.get());
    // The largest centred cut of the shape asked, in the original's pixels.
    double const cut_width = std::min(width, height * size.width / size.height);
    double const cut_height = std::min(height, width * size.height / size.width);
    if (cut_width < size.width || cut_height < size.height) {
        return Error { Error::Kind::NoCut, {} };
    }
    int const factor = is_jpeg(header.get()) ? shrink_on_load(cut_width / size.width) : 1;
    header.reset();

    VipsImage* loaded = nullptr;
    int const failed_load = factor > 1
        ? vips_jpegload_source(source.get(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "shrink", factor, nullptr)
        : (loaded = vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr)) ? 0
                                                                                                             : -1;
    if (failed_load != 0) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    std::unique_ptr<VipsImage, Unref> image(loaded);
    auto const step = [&image](int result, VipsImage*& next) -> bool {
        if (result != 0) {
            return false;
        }
        image.reset(next);
        return true;
    };
    // The cut in the decoded pixels, rounded to whole pixels around the centre.
    double const scale = double(vips_image_get_width(image.get())) / width;
    int const cut_w = std::max(1, std::min(vips_image_get_width(image.get()), int(std::lround(cut_width * scale))));
    int const cut_h = std::max(1, std::min(vips_image_get_height(image.get()), int(std::lround(cut_height * scale))));
    int const left = (vips_image_get_width(image.get()) - cut_w) / 2;
    int const top = (vips_image_get_height(image.get()) - cut_h) / 2;
    VipsImage* next = nullptr;
    if (!step(vips_extract_area(image.get(), &next, left, top, cut_w, cut_h, nullptr), next)) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB
        && !step(vips_colourspace(image.get(), &next, VIPS_INTERPRETATION_sRGB, nullptr), next)) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    if ((cut_w != size.width || cut_h != size.height)
        && !step(vips_resize(image.get(), &next, double(size.width) / cut_w, "vscale", double(size.height) / cut_h,
                             "kernel", VIPS_KERNEL_LANCZOS3, nullptr),
                 next)) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    // The scale may round a side to one pixel more or less: the edge pixels are repeated or cut.
    if ((vips_image_get_width(image.get()) != size.width || vips_image_get_height(image.get()) != size.height)
        && !step(vips_gravity(image.get(), &next, VIPS_COMPASS_DIRECTION_CENTRE, size.width, size.height, "extend",
                              VIPS_EXTEND_COPY, nullptr),
                 next)) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", jpeg_quality, "strip", TRUE, nullptr) != 0) {
        return Error { Error::Kind::Library, vips_failure() };
    }
    std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return jpeg;
}

}
