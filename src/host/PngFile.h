// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/engine/CaptureError.h"
#include "platform/gfx/Image.h"

#include <filesystem>
#include <string>

namespace lumora::host {

// Writes an RGBA picture as a PNG file; the error is a sentence for the log or standard error.
Result<Ok, engine::CaptureError> write_png_file(std::filesystem::path const& file, gfx::Image const& image);

}
