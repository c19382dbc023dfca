// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "protocol/SizedPicture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::server {

using protocol::PixelSize;

// Cuts a picture around its centre to a size's shape and scales it down to that size, as a JPEG.
// libvips does the work as one stream of strips, so neither the original nor the result is ever
// whole in memory: a JPEG is decoded at 1/2, 1/4 or 1/8 of its size where that still leaves at
// least the size asked (the decoder's own downscale, far cheaper than decoding it all), the centre
// cut is taken, and a Lanczos-3 kernel scales it to the exact size. Never enlarges: the caller
// asks for a size the original holds (SizedPicturePath::served_size); anything larger is refused.
// The file's own pixel grid is used (no EXIF rotation), as the importer cut the sets. Safe on any
// thread; each render uses one thread.
class FitRenderer {
public:
    // Once per process, before the first render (libvips starts its own state).
    static void start_library();

    // Why a picture was not rendered: the original holds no cut of the size, or libvips failed
    // (with its message).
    struct Error {
        enum class Kind { NoCut, Library };
        Kind kind = Kind::Library;
        std::string library;
    };
    static std::string describe(Error const& error);

    // The picture in the open file `fd` (JPEG or PNG), `size`, or why not.
    static Result<std::vector<std::uint8_t>, Error> render(int fd, PixelSize size);

    static constexpr int jpeg_quality = 90;
};

}
