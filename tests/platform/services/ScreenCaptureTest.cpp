// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Engine.h"
#include "platform/gfx/Codec.h"
#include "platform/services/share/ScreenCapture.h"
#include "platform/store/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::services {
namespace {

// Its last frame is a 3 x 2 picture; it can be told to fail.
struct LastFrame final : engine::Renderer {
    bool fails = false;
    void draw(engine::Scene&) override { }
    Result<Ok, engine::CaptureError> capture(std::filesystem::path const& file) override
    {
        // Fails before anything is written, so the test can check that no file is left behind.
        if (fails)
            return engine::CaptureError { engine::CaptureError::Kind::NotReadBack, file, "the window is gone" };
        gfx::Image frame = gfx::Image::filled(3, 2, 10, 20, 30);
        // The bottom right pixel of the 3 x 2 picture; its first channel rises from 10 to 200,
        // which marks a corner to look for in the scaled copy.
        frame.pixel(2, 1)[0] = 200;
        auto png = gfx::encode_png(frame);
        if (!store::write_file_atomic(file, std::span<std::uint8_t const>(*png)))
            return engine::CaptureError { engine::CaptureError::Kind::NotWritten, file, "write failed" };
        return Ok {};
    }
};

gfx::Image read_png(std::filesystem::path const& file)
{
    auto bytes = store::read_file(file);
    auto image = bytes ? gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() })
                       : Result<gfx::Image, gfx::CodecError>(gfx::CodecError::Empty);
    // A missing or unreadable file gives a default image, so a size check fails instead of an
    // empty result being dereferenced.
    return image ? *image : gfx::Image {};
}

TEST(ScreenCapture, WritesThePngOfTheLastFrameAtAScale)
{
    lumora::testing::TempDir dir;
    engine::Engine engine;
    EXPECT_EQ(ScreenCapture::capture(engine, dir / "none.jpg").error().kind, ScreenCapture::Error::Kind::NoRenderer);

    LastFrame renderer;
    engine.set_renderer(&renderer);
    // The name ends in .jpg, yet the file is read back with the PNG decoder: the extension does
    // not choose the format.
    ASSERT_TRUE(ScreenCapture::capture(engine, dir / "data" / "deneme0.jpg", 1));
    EXPECT_EQ(read_png(dir / "data" / "deneme0.jpg").width, 3);
    ASSERT_TRUE(ScreenCapture::capture(engine, dir / "big.png", 2));
    gfx::Image big = read_png(dir / "big.png");
    EXPECT_EQ(big.width, 6);
    EXPECT_EQ(big.height, 4);
    // At scale 2 the source pixel (2, 1) covers x 4 to 5 and y 2 to 3, so (5, 3) is its outer
    // corner; 100 lies between the fill's 10 and the mark's 200.
    EXPECT_GT(big.pixel(5, 3)[0], 100);

    renderer.fails = true;
    auto failed = ScreenCapture::capture(engine, dir / "failed.png");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ScreenCapture::Error::Kind::NotCaptured);
    EXPECT_EQ(failed.error().capture.kind, engine::CaptureError::Kind::NotReadBack);
    EXPECT_EQ(describe(failed.error()), "cannot read the frame back: the window is gone")
        << "in the graphics library's own words";
    EXPECT_FALSE(std::filesystem::exists(dir / "failed.png"));
    for (auto const& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".capture"), std::string::npos) << entry.path();
    // The renderer is declared after the engine and so dies first; the engine must not keep a
    // pointer to it.
    engine.set_renderer(nullptr);
}

}
}
