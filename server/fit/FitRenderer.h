#pragma once

#include "platform/core/Result.h"
#include "protocol/SizedPicture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::server {

using protocol::PixelSize;

// Cuts a picture around its centre to a size's shape and scales it down to that size, as a JPEG.
// libvips does the work: it reads the original as a stream of strips (the whole picture is never
// in memory), decodes a JPEG at 1/2, 1/4 or 1/8 of its size where that still leaves at least the
// size asked, and scales with a Lanczos-3 kernel. Never enlarges: the caller asks for a size the
// original holds (SizedPicturePath::served_size). Safe on any thread; each render uses one thread.
class FitRenderer {
public:
    // Once per process, before the first render (libvips starts its own state).
    static void start_library();

    // The picture in the open file `fd` (JPEG or PNG), `size` or the error libvips gives.
    static Result<std::vector<std::uint8_t>, std::string> render(int fd, PixelSize size);

    static constexpr int jpeg_quality = 90;
};

}
