// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "RendererFixture.h"

#include "platform/engine/Button.h"
#include "platform/engine/FillImage.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TextLabel.h"
#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"
#include "support/TempDir.h"

#include <filesystem>

namespace lumora::host::testing {

using namespace engine;

namespace {

constexpr Color red { 255, 0, 0, 255 };
constexpr Color green { 0, 255, 0, 255 };
constexpr Color blue { 0, 0, 255, 255 };
constexpr Color white { 255, 255, 255, 255 };

// A 2:1 picture of four vertical stripes, red, green, blue, white from the left.
gfx::TextureRef stripes()
{
    gfx::Image image = gfx::Image::filled(80, 40, 0, 0, 0);
    Color const order[4] { red, green, blue, white };
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            auto* p = image.pixel(x, y);
            Color c = order[x / 20];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    }
    return gfx::make_texture(std::move(image));
}

int pixels_unlike(gfx::Image const& image, Color c, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            count += near(pixel(image, x, y), c, 8) ? 0 : 1;
    }
    return count;
}

}

namespace {

// Passes the engine's drawing on to the renderer and notes which kind each frame was.
struct Recording final : Renderer {
    SdlRenderer* real = nullptr;
    std::vector<std::string> calls;
    void draw(Scene& s) override
    {
        calls.push_back("whole");
        real->draw(s);
    }
    void draw_area(Scene& s, Rect const& area) override
    {
        calls.push_back("area " + std::to_string(static_cast<int>(area.w)) + "x"
                        + std::to_string(static_cast<int>(area.h)));
        real->draw_area(s, area);
    }
    Result<Ok, engine::CaptureError> capture(std::filesystem::path const& file) override { return real->capture(file); }
};

}

using SdlRendererTest = RendererFixture;

// A 2:1 picture in a 100 x 100 square at (50, 50): stretched, fitted whole, or cropped to fill.
TEST_F(SdlRendererTest, PicturesAreStretchedFittedOrCropped)
{
    struct Case {
        char const* name;
        bool preserve_aspect;
        bool cover;
        int x, y;
        Color expected;
    };
    Case const cases[] {
        { "stretch, left edge", false, false, 55, 100, red },
        { "stretch, top row", false, false, 60, 52, red },
        { "fit, above the picture", true, false, 60, 60, background },
        { "fit, middle row", true, false, 55, 100, red },
        { "cover, left edge shows the second stripe", false, true, 55, 100, green },
        { "cover, right edge shows the third stripe", false, true, 145, 100, blue },
        { "cover, top row is picture too", false, true, 55, 52, green },
    };
    auto texture = stripes();
    for (auto const& c : cases) {
        engine.scenes().register_scene(c.name, [&](Scene& s) {
            auto& v = at(s.root(), "Picture", 50, 50, 100, 100).add<ImageView>();
            v.texture = texture;
            v.preserve_aspect = c.preserve_aspect;
            v.cover = c.cover;
        });
        if (engine.scene())
            engine.scenes().load(c.name);
        else
            host.start(c.name);
        host.frame();
        host.frame();
        auto image = frame_pixels();
        EXPECT_TRUE(near(pixel(image, c.x, c.y), c.expected, 40))
            << c.name << ": got " << to_text(pixel(image, c.x, c.y)) << ", wanted " << to_text(c.expected);
    }
}

// What is drawn and what is not: hidden objects and what is below them, disabled views, views
// outside a scroll view's viewport; a view without a texture is its colour.
TEST_F(SdlRendererTest, OnlyActiveVisiblePartsAreDrawn)
{
    show([](Object& root) {
        colour(at(root, "Plain", 0, 0, 40, 40), green);
        Object& hidden = at(root, "Hidden", 50, 0, 40, 40);
        colour(hidden, red);
        colour(at(hidden, "UnderHidden", 0, 0, 40, 40), red);
        hidden.hide();
        colour(at(root, "Disabled", 100, 0, 40, 40), red).enabled = false;

        // A viewport 100 tall at y 100; its content is 300 tall and red all over.
        Object& viewport = at(root, "Viewport", 0, 100, 200, 50);
        auto& scroll = viewport.add<ScrollView>();
        Object& content = at(viewport, "Content", 0, -100, 200, 300);
        colour(content, red);
        scroll.content = content;
    });
    auto image = frame_pixels();
    EXPECT_TRUE(near(pixel(image, 20, 20), green));
    EXPECT_TRUE(near(pixel(image, 70, 20), background)) << "hidden object drawn";
    EXPECT_TRUE(near(pixel(image, 120, 20), background)) << "disabled view drawn";
    EXPECT_TRUE(near(pixel(image, 100, 125), red)) << "scroll content not drawn in its viewport";
    EXPECT_TRUE(near(pixel(image, 100, 95), background)) << "scroll content drawn above its viewport";
    EXPECT_TRUE(near(pixel(image, 100, 155), background)) << "scroll content drawn below its viewport";
}

// Opacity groups fade everything below them; a button that is not usable is drawn faint, a
// usable one as it is.
TEST_F(SdlRendererTest, OpacityAndUnusableButtonsFade)
{
    renderer->look.clear = { 0, 0, 0, 255 };
    renderer->look.unusable_alpha = 0.4f;
    show([](Object& root) {
        Object& group = at(root, "Group", 0, 0, 50, 50);
        group.add<OpacityGroup>().opacity = 0.5f;
        colour(at(group, "Inside", 0, 0, 50, 50), white);

        Object& off = at(root, "Off", 100, 0, 50, 50);
        colour(off, white);
        off.add<Button>().usable = false;
        Object& on = at(root, "On", 100, 100, 50, 50);
        colour(on, white);
        on.add<Button>();
    });
    auto image = frame_pixels();
    EXPECT_TRUE(near(pixel(image, 25, 25), { 128, 128, 128, 255 }, 4)) << to_text(pixel(image, 25, 25));
    EXPECT_TRUE(near(pixel(image, 125, 25), { 102, 102, 102, 255 }, 4)) << to_text(pixel(image, 125, 25));
    EXPECT_TRUE(near(pixel(image, 125, 125), white));
}

// A fill image is its background with the filled part over it, from the left or the bottom.
TEST_F(SdlRendererTest, FillImagesFillFromTheStart)
{
    show([](Object& root) {
        auto& across = at(root, "Across", 0, 0, 100, 20).add<FillImage>();
        across.fill = 0.25f;
        across.color = green;
        across.background = red;
        auto& up = at(root, "Up", 0, 100, 20, 100).add<FillImage>();
        up.fill = 0.5f;
        up.horizontal = false;
        up.color = green;
        up.background = red;
    });
    auto image = frame_pixels();
    EXPECT_TRUE(near(pixel(image, 10, 10), green));
    EXPECT_TRUE(near(pixel(image, 60, 10), red));
    EXPECT_TRUE(near(pixel(image, 10, 190), green)) << "bottom half of the upward bar";
    EXPECT_TRUE(near(pixel(image, 10, 110), red));
}

// Rounded corners leave the corner pixels to what is behind, for a colour and for a picture; the
// straight edges and the curve's inside are the colour or the picture, without seams.
TEST_F(SdlRendererTest, RoundedCornersCutTheCorners)
{
    auto plain_white = gfx::make_texture(gfx::Image::filled(50, 30, 255, 255, 255));
    show([&](Object& root) {
        colour(at(root, "Round", 20, 20, 100, 60), white).corner_radius = 20;
        // Between whole pixels, as grid cells often are.
        auto& picture = at(root, "Picture", 20.4f, 120.4f, 100.3f, 60).add<ImageView>();
        picture.texture = plain_white;
        picture.corner_radius = 20;
    });
    auto image = frame_pixels();
    for (int top : { 20, 120 }) {
        std::string which = top == 20 ? "colour: " : "picture: ";
        for (auto [x, y] : { std::pair { 21, top + 1 }, { 118, top + 1 }, { 21, top + 58 }, { 118, top + 58 } })
            EXPECT_TRUE(near(pixel(image, x, y), background))
                << which << "corner " << x << "," << y << " is " << to_text(pixel(image, x, y));
        for (auto [x, y] : { std::pair { 70, top + 30 },
                             { 70, top + 1 },
                             { 41, top + 1 },
                             { 99, top + 1 },
                             { 21, top + 30 },
                             { 30, top + 10 },
                             { 110, top + 10 },
                             { 30, top + 50 },
                             { 110, top + 50 },
                             { 40, top + 20 } })
            EXPECT_TRUE(near(pixel(image, x, y), white, 12))
                << which << x << "," << y << " is " << to_text(pixel(image, x, y));
    }
}

// The four corners of a rounded shape are mirror images of each other, for a colour and for a
// picture between whole pixels: none is cut flatter or chipped.
TEST_F(SdlRendererTest, RoundedCornersAreAlikeOnAllFourSides)
{
    auto plain_white = gfx::make_texture(gfx::Image::filled(50, 30, 255, 255, 255));
    show([&](Object& root) {
        colour(at(root, "Round", 20, 20, 100, 40), white).corner_radius = 10;
        auto& picture = at(root, "Picture", 20.4f, 120.4f, 100.3f, 60).add<ImageView>();
        picture.texture = plain_white;
        picture.corner_radius = 14;
    });
    auto image = frame_pixels();
    struct Shape {
        char const* name;
        int left, top, right, bottom; // whole pixels covered, inclusive
        int radius;
    };
    for (Shape s : { Shape { "colour", 20, 20, 119, 59, 10 }, Shape { "picture", 20, 120, 120, 179, 14 } }) {
        for (int j = 0; j < s.radius; ++j) {
            for (int i = 0; i < s.radius; ++i) {
                Color const top_left = pixel(image, s.left + i, s.top + j);
                for (auto [x, y] : { std::pair { s.right - i, s.top + j },
                                     { s.left + i, s.bottom - j },
                                     { s.right - i, s.bottom - j } })
                    EXPECT_TRUE(near(pixel(image, x, y), top_left, 24))
                        << s.name << ": " << x << "," << y << " is " << to_text(pixel(image, x, y)) << ", its mirror "
                        << s.left + i << "," << s.top + j << " is " << to_text(top_left);
            }
        }
    }
}

// Each round corner of a picture shows that corner of the picture (not another's, not mirrored),
// and the corners made for it go when the picture goes.
TEST_F(SdlRendererTest, RoundedPictureCornersShowTheirOwnCornerAndFollowThePicture)
{
    gfx::Image image = gfx::Image::filled(40, 40, 0, 0, 0);
    Color const quarter[4] { red, green, blue, white }; // top left, top right, bottom left, bottom right
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Color c = quarter[(y / 20) * 2 + x / 20];
            auto* p = image.pixel(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    Handle<ImageView> view;
    show([&](Object& root) {
        view = at(root, "Picture", 20, 20, 100, 100).add<ImageView>();
        view->texture = gfx::make_texture(std::move(image));
        view->corner_radius = 20;
    });
    auto frame = frame_pixels();
    struct Spot {
        int x, y;
        Color expected;
    };
    // 8 pixels in from each corner: inside the curve, in the corner square.
    for (Spot s : { Spot { 28, 28, red },
                    { 111, 28, green },
                    { 28, 111, blue },
                    { 111, 111, white },
                    Spot { 20, 20, background },
                    { 119, 119, background } })
        EXPECT_TRUE(near(pixel(frame, s.x, s.y), s.expected, 12))
            << s.x << "," << s.y << " is " << to_text(pixel(frame, s.x, s.y));
    // Drawn larger than it is: from a body made at the drawn size once, let go with the picture.
    EXPECT_EQ(renderer->corners().picture_count(), 1u);
    EXPECT_EQ(renderer->corners().body_count(), 1u);
    host.frame();
    EXPECT_TRUE(frame_pixels().rgba == frame.rgba) << "the second frame, from the kept body, differs";
    view->texture.reset();
    host.frame();
    EXPECT_EQ(renderer->corners().picture_count(), 0u);
    EXPECT_EQ(renderer->corners().body_count(), 0u);
}

// Bodies are whole pictures: however many pictures are shown, only so many are kept, and every
// picture is still drawn.
TEST_F(SdlRendererTest, PictureBodiesAreKeptUpToTheirBound)
{
    std::vector<gfx::TextureRef> pictures;
    show([&](Object& root) {
        for (int i = 0; i < 150; ++i) {
            pictures.push_back(gfx::make_texture(gfx::Image::filled(4, 4, 0, 255, 0)));
            auto& view = at(root, "P" + std::to_string(i), (i % 15) * 13.f, (i / 15) * 13.f, 12, 12).add<ImageView>();
            view.texture = pictures.back();
            view.corner_radius = 3;
        }
    });
    EXPECT_LE(renderer->corners().body_count(), RoundedCorners::max_bodies);
    auto frame = frame_pixels();
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(near(pixel(frame, (i % 15) * 13 + 6, (i / 15) * 13 + 6), green, 3)) << "picture " << i;
}

// A texture is uploaded once however many views show it, and its upload goes when the last
// view lets the texture go.
TEST_F(SdlRendererTest, UploadedTexturesFollowTheirTextures)
{
    Handle<ImageView> a, b;
    show([&](Object& root) {
        auto texture = stripes();
        a = at(root, "A", 0, 0, 50, 50).add<ImageView>();
        b = at(root, "B", 60, 0, 50, 50).add<ImageView>();
        a->texture = texture;
        b->texture = texture;
    });
    EXPECT_EQ(renderer->textures().size(), 1u);
    a->texture.reset();
    host.frame();
    EXPECT_EQ(renderer->textures().size(), 1u) << "freed while a view still shows it";
    b->texture = stripes();
    host.frame();
    EXPECT_EQ(renderer->textures().size(), 1u) << "the old upload outlived its texture";
    b->texture.reset();
    host.frame();
    EXPECT_EQ(renderer->textures().size(), 0u);
}

// Text is drawn inside its label, in its colour, aligned; Turkish letters have glyphs.
TEST_F(SdlRendererTest, LabelsDrawTheirText)
{
    renderer->look.clear = { 0, 0, 0, 255 };
    show([](Object& root) {
        auto& left = at(root, "Left", 0, 0, 200, 40).add<TextLabel>();
        left.text = "İŞĞÜÖÇ ığüşöç";
        left.size = 18;
        left.color = green;
        auto& right = at(root, "Right", 0, 100, 200, 40).add<TextLabel>();
        right.text = "ok";
        right.align = Align::End;
        right.color = red;
        // Wider than its label at this size: set smaller so it stays inside.
        auto& narrow = at(root, "Narrow", 60, 150, 80, 40).add<TextLabel>();
        narrow.text = "Categories";
        narrow.align = Align::Center;
        narrow.color = blue;
    });
    auto image = frame_pixels();
    Color black { 0, 0, 0, 255 };
    EXPECT_GT(pixels_unlike(image, black, 0, 0, 100, 40), 50) << "no text in the left label";
    EXPECT_EQ(pixels_unlike(image, black, 0, 40, 200, 100), 0) << "text outside its label";
    EXPECT_EQ(pixels_unlike(image, black, 0, 100, 150, 140), 0) << "end-aligned text not at the end";
    EXPECT_GT(pixels_unlike(image, black, 150, 100, 200, 140), 10);
    EXPECT_GT(pixels_unlike(image, black, 60, 150, 140, 190), 50);
    EXPECT_EQ(pixels_unlike(image, black, 0, 150, 60, 190) + pixels_unlike(image, black, 140, 150, 200, 190), 0)
        << "a long caption spills out of its label";
    // Glyph pixels carry the label's colour (blended towards it, never another hue).
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            Color c = pixel(image, x, y);
            ASSERT_TRUE(c.r == 0 && c.b == 0) << "left label pixel " << x << "," << y << " is " << to_text(c);
        }
    }
}

// Rich text tags choose the colour of their run and do not show as text.
TEST_F(SdlRendererTest, RichLabelsColourTheirRuns)
{
    renderer->look.clear = { 0, 0, 0, 255 };
    show([](Object& root) {
        auto& label = at(root, "Rich", 0, 0, 200, 40).add<TextLabel>();
        label.text = "<color=#FF0000>WW</color>WW";
        label.rich = true;
        label.color = green;
    });
    auto image = frame_pixels();
    bool saw_red = false, saw_green = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            Color c = pixel(image, x, y);
            saw_red |= c.r > 128 && c.g == 0;
            saw_green |= c.g > 128 && c.r == 0;
        }
    }
    EXPECT_TRUE(saw_red);
    EXPECT_TRUE(saw_green);
    EXPECT_EQ(pixels_unlike(image, { 0, 0, 0, 255 }, 120, 0, 200, 40), 0) << "the tags were drawn as text";
}

// An empty field shows its placeholder; a focused one shows its caret in the caret colour.
TEST_F(SdlRendererTest, FieldsShowPlaceholderAndCaret)
{
    renderer->look.clear = { 0, 0, 0, 255 };
    renderer->look.field_placeholder = blue;
    renderer->look.field_text = green;
    renderer->look.caret = red;
    Handle<InputField> field;
    show([&](Object& root) {
        field = at(root, "Field", 0, 0, 200, 40).add<InputField>();
        field->placeholder = "Search";
    });
    auto count = [&](auto test) {
        auto image = frame_pixels();
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                n += test(pixel(image, x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count([](Color c) { return c.b > 128 && c.r == 0 && c.g == 0; }), 20) << "no placeholder";
    EXPECT_EQ(count([](Color c) { return c.r > 128; }), 0) << "caret without focus";

    field->focus();
    field->type("abc");
    engine.input().set_focus(field.get());
    host.frame();
    EXPECT_EQ(count([](Color c) { return c.b > 128 && c.g == 0; }), 0) << "placeholder over the text";
    EXPECT_GT(count([](Color c) { return c.g > 128 && c.r == 0; }), 20) << "no text";
    EXPECT_GT(count([](Color c) { return c.r > 128 && c.g == 0; }), 5) << "no caret";
}

// A first object that paints the whole screen is the frame's backdrop: the frame is cleared to
// its colour rather than filled twice, which must look the same as drawing it; anything short of
// an opaque plain colour over all the screen is drawn as usual over the clear colour.
TEST_F(SdlRendererTest, AScreenFillingFirstObjectLooksAsDrawn)
{
    struct Case {
        char const* what;
        Rect first; // window pixels
        Color colour;
        Color at_10_10, at_190_190;
    };
    Color const half_green { 5, 137, 15, 255 }; // green at 128 over the background
    std::vector<Case> const cases = {
        { "opaque over all", { 0, 0, 200, 200 }, green, green, blue },
        { "translucent over all", { 0, 0, 200, 200 }, { 0, 255, 0, 128 }, half_green, blue },
        { "opaque over part", { 0, 0, 100, 100 }, green, green, background },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        show([&](Object& root) {
            colour(at(root, "First", c.first.x, c.first.y, c.first.w, c.first.h), c.colour);
            colour(at(root, "Corner", 150, 150, 50, 50), c.first.w == 200 ? blue : background);
        });
        auto image = frame_pixels();
        EXPECT_TRUE(near(pixel(image, 10, 10), c.at_10_10, 3));
        EXPECT_TRUE(near(pixel(image, 190, 190), c.at_190_190, 3));
        EXPECT_TRUE(near(pixel(image, 120, 20), c.first.w == 200 ? c.at_10_10 : background, 3));
    }
}

// Scrolling redraws only the scroll view's viewport, and that frame is what a whole drawing makes
// (a translucent object over the viewport's edge included); a change outside it draws all.
TEST_F(SdlRendererTest, ScrollingRedrawsOnlyTheScrollView)
{
    Recording recording;
    recording.real = renderer.get();
    engine.set_renderer(&recording);
    Handle<ScrollView> scroll;
    Handle<ImageView> outside;
    show([&](Object& root) {
        outside = colour(at(root, "Outside", 0, 0, 200, 60), green);
        Object& viewport = at(root, "Viewport", 0, 60, 200, 100);
        scroll = viewport.add<ScrollView>();
        Object& content = at(viewport, "Content", 0, 0, 200, 400);
        scroll->content = content;
        colour(at(content, "Top", 0, 0, 200, 50), red);
        colour(at(content, "Middle", 0, 50, 200, 50), blue);
        colour(at(content, "Bottom", 0, 100, 200, 300), white);
        colour(at(root, "Veil", 0, 40, 200, 40), { 0, 0, 0, 120 });
    });
    host.frame();
    for (float offset : { 30.f, 80.f, 10.f }) {
        SCOPED_TRACE(offset);
        scroll->set_offset(offset);
        host.frame();
        EXPECT_EQ(recording.calls.back(), "area 200x100");
        gfx::Image const area = frame_pixels();
        engine.request_redraw();
        host.frame();
        EXPECT_EQ(recording.calls.back(), "whole");
        EXPECT_TRUE(frame_pixels().rgba == area.rgba) << "the area's frame differs from a whole drawing";
    }
    scroll->set_offset(50);
    outside->color = blue;
    host.frame();
    EXPECT_EQ(recording.calls.back(), "whole");
    engine.set_renderer(renderer.get());
}

// The caret's blink alone redraws only its field; that frame is pixel for pixel what a whole
// drawing makes, translucent layers across the field's edge and all. Anything else changing draws
// the whole frame again.
TEST_F(SdlRendererTest, ACaretsBlinkRedrawsOnlyItsField)
{
    Recording recording;
    recording.real = renderer.get();
    engine.set_renderer(&recording);
    renderer->look.caret = red;
    Handle<InputField> field;
    show([&](Object& root) {
        colour(at(root, "Picture", 0, 0, 200, 40), green);
        field = at(root, "Field", 20, 30, 120, 40).add<InputField>();
        colour(at(root, "Veil", 0, 20, 30, 100), { 255, 255, 255, 100 });
    });
    field->focus();
    field->type("abc");
    engine.input().set_focus(field.get());
    auto caret_pixels = [](gfx::Image const& image) {
        int n = 0;
        for (int y = 30; y < 70; ++y)
            for (int x = 20; x < 140; ++x)
                n += pixel(image, x, y).r > 200 && pixel(image, x, y).g < 100 ? 1 : 0;
        return n;
    };
    // Caret shown: the frame after the typing draws it all.
    host.frame();
    gfx::Image const shown = frame_pixels();
    EXPECT_GT(caret_pixels(shown), 5);
    // Into the hidden part of the second: only the field is drawn again.
    recording.calls.clear();
    host.advance(0.7);
    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ(recording.calls.back(), "area 120x40");
    gfx::Image const hidden = frame_pixels();
    EXPECT_EQ(caret_pixels(hidden), 0);
    // Drawn whole at the same moment, the frame is the same.
    engine.request_redraw();
    host.frame();
    EXPECT_EQ(recording.calls.back(), "whole");
    gfx::Image const whole = frame_pixels();
    ASSERT_EQ(whole.rgba.size(), hidden.rgba.size());
    EXPECT_TRUE(whole.rgba == hidden.rgba) << "the area's frame differs from a whole drawing";
    // And shown again, then text typed: the whole frame.
    host.advance(0.5);
    EXPECT_EQ(recording.calls.back(), "area 120x40");
    EXPECT_GT(caret_pixels(frame_pixels()), 5);
    field->type("d");
    host.frame();
    EXPECT_EQ(recording.calls.back(), "whole");
    engine.set_renderer(renderer.get());
}

// The headless surface follows the screen size (turning the screen), and capture writes a PNG of
// exactly the frame drawn.
TEST_F(SdlRendererTest, CaptureWritesTheFrameAtTheScreenSize)
{
    show([](Object& root) { colour(at(root, "Half", 0, 0, 100, 200), green); });
    engine.set_screen_size(320, 240);
    host.frame();
    lumora::testing::TempDir dir;
    auto file = dir / "frame.png";
    auto captured = renderer->capture(file);
    ASSERT_TRUE(captured.ok()) << describe(captured.error());
    auto bytes = store::read_file(file);
    ASSERT_TRUE(bytes.ok());
    auto decoded = gfx::decode_png(std::span(reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->width, 320);
    EXPECT_EQ(decoded->height, 240);
    EXPECT_TRUE(near(pixel(*decoded, 10, 230), green));
    EXPECT_TRUE(near(pixel(*decoded, 200, 100), background));

    // A file where the folder should be: the capture fails and says why.
    auto blocker = dir.write("taken", "not a folder");
    auto refused = renderer->capture(blocker / "x.png");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, engine::CaptureError::Kind::NotWritten);
    EXPECT_EQ(refused.error().file, blocker / "x.png");
}

}
