#include "server/fit/FitRenderer.h"

#include <vips/vips.h>

#include <memory>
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

Result<std::vector<std::uint8_t>, std::string> FitRenderer::render(int fd, PixelSize size)
{
    start_library();
    std::unique_ptr<VipsSource, Unref> source(vips_source_new_from_descriptor(fd));
    if (!source) {
        return vips_failure();
    }
    VipsImage* out = nullptr;
    // no_rotate: the sets and the stored size are the file's own pixel grid, as the importer cut them.
    if (vips_thumbnail_source(source.get(), &out, size.width, "height", size.height, "crop", VIPS_INTERESTING_CENTRE,
                              "size", VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr)
        != 0) {
        return vips_failure();
    }
    std::unique_ptr<VipsImage, Unref> image(out);
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", jpeg_quality, "strip", TRUE, nullptr) != 0) {
        return vips_failure();
    }
    std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    if (vips_image_get_width(image.get()) != size.width || vips_image_get_height(image.get()) != size.height) {
        return std::string("the cut came out ") + std::to_string(vips_image_get_width(image.get())) + "x"
            + std::to_string(vips_image_get_height(image.get()));
    }
    return jpeg;
}

}
