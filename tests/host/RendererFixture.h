// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "host/SdlRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"
#include "support/TestHost.h"
#include "platform/gfx/Texture.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumora::host::testing {

// An engine with one scene built by the test, drawn headless on a small screen.
class RendererFixture : public ::testing::Test {
protected:
    static constexpr float screen_w = 200;
    static constexpr float screen_h = 200;
    // Also the clear colour, so a pixel that nothing has drawn over reads back as this value.
    static constexpr engine::Color background { 10, 20, 30, 255 };

    void SetUp() override
    {
        engine.set_screen_size(screen_w, screen_h);
        auto made = SdlRenderer::create_headless(static_cast<int>(screen_w), static_cast<int>(screen_h));
        // A fatal failure here ends SetUp and gtest skips the test body, so tests can use
        // `renderer` unchecked.
        ASSERT_TRUE(made.ok()) << "no headless renderer";
        renderer = std::move(*made);
        renderer->look.clear = background;
        engine.set_renderer(renderer.get());
    }
    // Members are destroyed in reverse order, the renderer before the engine, so the engine must
    // drop its raw pointer first.
    void TearDown() override { engine.set_renderer(nullptr); }

    // Builds the scene and draws one frame of it.
    void show(std::function<void(engine::Object& root)> build)
    {
        engine.scenes().register_scene("T", [build](engine::Scene& s) { build(s.root()); });
        host.start("T");
        host.frame();
    }

    // A child of `parent` at a rectangle given in window pixels (origin top left).
    static engine::Object& at(engine::Object& parent, std::string name, float x, float y, float w, float h)
    {
        // Only the root has no parent and takes the screen height. Any other parent's height is
        // the difference of its offsets, which holds for objects placed by this function.
        float parent_h = parent.parent() ? parent.layout.offset_max.y - parent.layout.offset_min.y : screen_h;
        engine::Object& o = parent.add_child(std::move(name));
        // Layout y grows upwards, so y is flipped within the parent: y 20 and h 30 in a height of
        // 200 give offsets 150 to 180.
        o.layout = { { 0, 0 }, { 0, 0 }, { x, parent_h - y - h }, { x + w, parent_h - y } };
        return o;
    }
    static engine::ImageView& colour(engine::Object& o, engine::Color c)
    {
        auto& v = o.add<engine::ImageView>();
        v.color = c;
        return v;
    }

    gfx::Image frame_pixels()
    {
        auto pixels = renderer->read_pixels();
        EXPECT_TRUE(pixels.ok());
        return pixels.ok() ? std::move(*pixels) : gfx::Image {};
    }

    engine::Engine engine;
    engine::TestHost host { engine };
    std::unique_ptr<SdlRenderer> renderer;
};

inline engine::Color pixel(gfx::Image const& image, int x, int y)
{
    // Outside the picture the answer is magenta with alpha 0, and no memory is read.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return { 255, 0, 255, 0 };
    auto const* p = image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

// The tolerance is inclusive and applies to each channel: 10 matches 13 but not 14. Alpha is not
// compared, so pixel()'s out-of-range answer matches opaque magenta.
inline bool near(engine::Color a, engine::Color b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string to_text(engine::Color c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}
