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
    // The process number keeps two processes apart and the counter keeps calls within one apart;
    // it is atomic so that two threads cannot draw the same number.
    static std::atomic<unsigned> next { 0 };
    std::string name
        = "." + file.filename().string() + ".capture.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
    return file.parent_path() / name;
}

}

std::string describe(ScreenCapture::Error const& error)
{
    using Kind = ScreenCapture::Error::Kind;
    switch (error.kind) {
    case Kind::NoRenderer: return "nothing draws the screen here";
    case Kind::NotCaptured: return describe(error.capture);
    case Kind::NotWritten: return "cannot write " + error.file.string();
    case Kind::NotReadBack: return "the capture cannot be read back";
    // Leaves the switch for the return after it, which also gives the function a result for a
    // value outside the enum.
    case Kind::NotAPicture: break;
    }
    return "the capture is not a picture";
}

Result<Ok, ScreenCapture::Error> ScreenCapture::capture(engine::Engine& engine, std::filesystem::path const& file,
                                                        int scale)
{
    // Only NotCaptured passes a capture error, and it is the only kind for which describe() reads
    // one.
    auto fail = [&file](Error::Kind kind, engine::CaptureError capture = {}) {
        return Error { kind, file, std::move(capture) };
    };
    engine::Renderer* renderer = engine.renderer();
    if (!renderer)
        return fail(Error::Kind::NoRenderer);
    std::error_code ec;
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!file.parent_path().empty())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path const temporary = capture_temporary(file);
    if (auto captured = renderer->capture(temporary); !captured) {
        // A failed capture may have left part of a file. If there is none, remove() does not count
        // that as an error.
        std::filesystem::remove(temporary, ec);
        return fail(Error::Kind::NotCaptured, captured.error());
    }
    // A scale of 1, 0 or below keeps the captured size, so the file is moved as it is, without
    // decoding. The temporary lies in the target's own folder, so the rename stays within one
    // directory and replaces an existing file in one step.
    if (std::max(scale, 1) == 1) {
        std::filesystem::rename(temporary, file, ec);
        if (ec) {
            std::filesystem::remove(temporary, ec);
            return fail(Error::Kind::NotWritten);
        }
        return Ok {};
    }
    auto bytes = store::read_file(temporary, gfx::max_picture_file_bytes);
    // Removed before the result of the read is tested, so none of the returns below has to clean
    // up.
    std::filesystem::remove(temporary, ec);
    if (!bytes)
        return fail(Error::Kind::NotReadBack);
    auto image = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    if (!image)
        return fail(Error::Kind::NotAPicture);
    // The scale is at least 2 here: a capture of 640 by 360 at scale 2 is written as 1280 by 720.
    auto png = gfx::encode_png(gfx::resize(*image, image->width * scale, image->height * scale));
    if (!png || !store::write_file_atomic(file, std::span<std::uint8_t const>(*png)))
        return fail(Error::Kind::NotWritten);
    return Ok {};
}

}
