// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/ScreenCapture.h"

#include "platform/engine/Engine.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/store/Files.h"

#include <algorithm>
#include <atomic>
#include <string>

#include <unistd.h>

namespace lumora::services {

namespace {

// The frame goes to a hidden file beside the target first, named the way remove_stale_temporaries()
// knows (".NAME.capture.tmp-PID-N"), so one left by a kill is removed at the next start.
std::filesystem::path capture_temporary(std::filesystem::path const& file)
{
    static std::atomic<unsigned> next { 0 };
    std::string name
        = "." + file.filename().string() + ".capture.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
    return file.parent_path() / name;
}

}

Result<Ok, std::string> ScreenCapture::capture(engine::Engine& engine, std::filesystem::path const& file, int scale)
{
    engine::Renderer* renderer = engine.renderer();
    if (!renderer)
        return std::string("nothing draws the screen here");
    std::error_code ec;
    if (!file.parent_path().empty())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path const temporary = capture_temporary(file);
    if (auto captured = renderer->capture(temporary); !captured) {
        std::filesystem::remove(temporary, ec);
        return captured.error().empty() ? std::string("the renderer could not capture") : captured.error();
    }
    if (std::max(scale, 1) == 1) {
        std::filesystem::rename(temporary, file, ec);
        if (ec) {
            std::filesystem::remove(temporary, ec);
            return "cannot write " + file.string();
        }
        return Ok {};
    }
    auto bytes = store::read_file(temporary, gfx::max_picture_file_bytes);
    std::filesystem::remove(temporary, ec);
    if (!bytes)
        return std::string("the capture cannot be read back");
    auto image = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    if (!image)
        return std::string("the capture is not a picture");
    auto png = gfx::encode_png(gfx::resize(*image, image->width * scale, image->height * scale));
    if (!png || !store::write_file_atomic(file, std::span<std::uint8_t const>(*png)))
        return "cannot write " + file.string();
    return Ok {};
}

}
