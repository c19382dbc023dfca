// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/PngFile.h"

#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"

namespace lumora::host {

Result<Ok, engine::CaptureError> write_png_file(std::filesystem::path const& file, gfx::Image const& image)
{
    using engine::CaptureError;
    auto png = gfx::encode_png(image);
    if (!png)
        return CaptureError { CaptureError::Kind::NotEncoded, file, gfx::to_string(png.error()) };
    // Replaced whole, so a reader never sees half a picture.
    auto written = store::write_file_atomic(file, std::span<std::uint8_t const>(*png));
    if (!written)
        return CaptureError { CaptureError::Kind::NotWritten, file, store::to_string(written.error()) };
    return Ok {};
}

}
