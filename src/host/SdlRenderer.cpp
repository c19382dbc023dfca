// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/SdlRenderer.h"

#include "host/PngFile.h"
#include "host/RichText.h"
#include "platform/core/Log.h"
#include "platform/engine/Button.h"
#include "platform/engine/FillImage.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <SDL_ttf.h>

namespace lumora::host {

using namespace engine;

namespace {

// Draws a scene's object tree through SDL, into a window or an offscreen surface. A full draw
// works out the scale, clears, then walks the tree from parent to child, handing opacity and clip
// down and turning components into fills, picture copies and text images. An area draw builds on
// the state and pixels a full draw left, and falls back to one when they no longer fit. The
// texture, text and corner caches are tied to one renderer and go before it does. Presenting and
// reading back pixels both work on what was drawn last.
Uint8 scaled_alpha(unsigned char a, float alpha)
{
    return static_cast<Uint8>(std::clamp(std::lround(a * alpha), 0L, 255L));
}

// A line wider than its label is set smaller, down to a floor, so a caption stays inside its button
// in a narrow window; below the floor it would be unreadable, so it overflows instead.
int fitting_pixels(int pixels, float width, float room)
{
    constexpr float smallest = 0.6f;
    // No width is what text without any image measures; it and a box without room keep their size,
    // which also avoids a division by zero.
    if (width <= room || width <= 0 || room <= 0)
        return pixels;
    // The 2% margin allows for glyph widths that do not shrink evenly. Size 20, 200 wide in a room
    // of 150: 0.75 * 0.98 = 0.735, so 14. In a room of 50 the floor of 0.6 gives 12.
    float k = std::max(smallest, room / width * 0.98f);
    return std::max(FontSet::min_pixels, static_cast<int>(std::floor(pixels * k)));
}

// How much the object (and its ancestors) are scaled: its drawn rectangle against its laid-out one.
float object_scale(Object& o)
{
    // Height decides, and width only steps in for a layout without height. Laid out 40 high and
    // drawn 20 high gives 0.5.
    Rect layout = o.placement().layout_rect;
    Rect drawn = o.rect();
    if (layout.h > 0)
        return drawn.h / layout.h;
    if (layout.w > 0)
        return drawn.w / layout.w;
    return 1;
}

}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, std::unique_ptr<FontSet> fonts)
    : m_renderer(renderer)
    , m_surface(surface)
    , m_fonts(std::move(fonts))
{
    make_caches();
}

SdlRenderer::~SdlRenderer()
{
    // The caches hold textures of this renderer, which SDL frees along with it, so they go first.
    // The surface goes last, as the software renderer draws into it.
    m_corners.reset();
    m_texts.reset();
    m_textures.reset();
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_surface)
        SDL_FreeSurface(m_surface);
}

// Needs m_renderer and m_fonts in place. Run again after the headless renderer is replaced, since
// textures cannot move from one renderer to another.
void SdlRenderer::make_caches()
{
    m_textures = std::make_unique<TextureCache>(m_renderer);
    m_texts = std::make_unique<TextCache>(m_renderer, *m_fonts);
    m_corners = std::make_unique<RoundedCorners>(m_renderer);
}

// Fonts are opened first, so a failure there leaves nothing of SDL's to clean up. The SdlRenderer
// returned owns both surface and renderer.
Result<std::unique_ptr<SdlRenderer>, HostError> SdlRenderer::create_headless(int width, int height)
{
    auto fonts = FontSet::open_default();
    if (!fonts)
        return fonts.error();
    SDL_Surface* surface
        = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log_error(std::string("Renderer: no surface: ") + SDL_GetError());
        return HostError::NoRenderer;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log_error(std::string("Renderer: no software renderer: ") + SDL_GetError());
        // No SdlRenderer owns the surface yet, so it is freed by hand.
        SDL_FreeSurface(surface);
        return HostError::NoRenderer;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, std::move(*fonts)));
}

namespace {

// The name of the rasterizer when the renderer is OpenGL drawn on the CPU (Mesa's llvmpipe,
// softpipe or swrast); nothing for a GPU or another kind of renderer.
std::optional<std::string> software_gl_rasterizer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    // A prefix test, so SDL's "opengles2" counts as well as "opengl".
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") != 0)
        return std::nullopt;
    using GetString = unsigned char const* (*)(unsigned int);
    // Looked up through SDL, so the program need not link to OpenGL. The call means something only
    // with a current context, which is checked next.
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string || !SDL_GL_GetCurrentContext())
        return std::nullopt;
    constexpr unsigned int gl_renderer = 0x1F01;
    unsigned char const* name = get_string(gl_renderer);
    if (!name)
        return std::nullopt;
    // Copied, because the string belongs to the driver and the caller destroys the renderer before
    // logging the name.
    std::string text(reinterpret_cast<char const*>(name));
    for (char const* cpu : { "llvmpipe", "softpipe", "Software Rasterizer", "swrast" }) {
        if (text.find(cpu) != std::string::npos)
            return text;
    }
    return std::nullopt;
}

}

// Tries an accelerated renderer first, swaps it for SDL's software one where OpenGL on X11 turns
// out to run on the CPU, and falls back to software when nothing accelerated can be made. Vsync is
// only asked of the accelerated one. The window stays the caller's; the null surface marks the
// result as not headless.
Result<std::unique_ptr<SdlRenderer>, HostError> SdlRenderer::create_for_window(SDL_Window* window, bool vsync)
{
    auto fonts = FontSet::open_default();
    if (!fonts)
        return fonts.error();
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    char const* video = SDL_GetCurrentVideoDriver();
    if (renderer && video && std::string_view(video) == "x11") {
        if (auto rasterizer = software_gl_rasterizer(renderer)) {
            // OpenGL drawn on the CPU (Xvfb, a VM) draws every frame on a dozen threads and shows
            // it through a texture: SDL's own software renderer, shown through X's shared memory,
            // costs a fraction of that and can show just the part of a frame that changed.
            SDL_DestroyRenderer(renderer);
            // Set before the renderer is created, because SDL reads it when it sets up the window
            // surface. With "0" the surface is not shown through an accelerated texture, which
            // would bring OpenGL back in.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (renderer) {
                log_line("Renderer: OpenGL is drawn in software here (" + *rasterizer
                         + "), using SDL's software renderer");
            } else {
                // The hint is global to SDL, so it is undone before going back to the accelerated
                // renderer that was just given up.
                SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
                renderer = SDL_CreateRenderer(window, -1, flags);
            }
        }
    }
    // Reached when the first attempt failed, and also when both the swap to software and the
    // return to the accelerated renderer did.
    if (!renderer) {
        // Xvfb and plain VMs have no GPU: SDL's software renderer draws into the window instead.
        log_warning(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "), using the software one");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        log_error(std::string("Renderer: no renderer for the window: ") + SDL_GetError());
        return HostError::NoRenderer;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, std::move(*fonts)));
}

// Builds the new surface and renderer before touching the old pair, so a failure leaves the old
// size in use and drawing goes on. Does nothing for a window, which has no surface here.
void SdlRenderer::fit_headless_surface(int width, int height)
{
    if (!m_surface || (m_surface->w == width && m_surface->h == height))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        log_error(std::string("Renderer: cannot resize the headless surface: ") + SDL_GetError());
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    // The cached textures belong to the old renderer: they go with it and are uploaded again.
    m_corners.reset();
    m_texts.reset();
    m_textures.reset();
    SDL_DestroyRenderer(m_renderer);
    SDL_FreeSurface(m_surface);
    m_renderer = renderer;
    m_surface = surface;
    // The clip remembered belonged to the old renderer; a new one starts without any.
    m_clip_on = false;
    make_caches();
}

// Draws the whole frame and sets up what the other methods read: scales, screen height for
// flipping y, culling rectangle, backdrop and time. It also marks the frame as a base that
// draw_area() may build on. Nothing is shown until present().
void SdlRenderer::draw(Scene& scene)
{
    Vec2 screen = scene.engine().screen_size();
    // Without a size there is no scale to work out (it would divide by zero), so the last frame
    // stays.
    if (screen.x <= 0 || screen.y <= 0)
        return;
    if (m_surface)
        fit_headless_surface(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)));
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
    // Output pixels per scene unit, for each axis: 1920 pixels over 960 units gives 2.
    m_scale_x = out_w / screen.x;
    m_scale_y = out_h / screen.y;
    SDL_RendererInfo info {};
    m_software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_screen_height = screen.y;
    m_time = scene.time();

    m_screen = { 0, 0, screen.x, screen.y };
    // Comes after m_screen and the scales, because the test for a backdrop reads them.
    m_backdrop = find_backdrop(scene);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    // This flag and SDL's own clip must change together, or apply_clip() would skip a call that is
    // needed.
    m_clip_on = false;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    // A backdrop's colour is what the frame is cleared to, so a full-screen fill is not paid for
    // twice.
    Color const clear = clear_colour();
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);

    Object& root = scene.root();
    // The root itself is not drawn. Later children are drawn over earlier ones.
    for (std::size_t i = 0; i < root.child_count(); ++i)
        draw_object(root.child(i), 1, Clip {});
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_clip_on = false;
    m_textures->sweep();
    m_corners->sweep();
    // From here draw_area() may keep these pixels, as long as the output size and scale stay the
    // same.
    m_drawn = true;
    m_area_only = false;
    m_drawn_w = out_w;
    m_drawn_h = out_h;
}

// Redraws one rectangle, given in scene units, over the frame already there. The SDL clip keeps
// pixels outside it untouched, and objects are culled against it. The scales are those of the last
// full draw.
void SdlRenderer::draw_area(Scene& scene, Rect const& area)
{
    Vec2 const screen = scene.engine().screen_size();
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(m_renderer, &out_w, &out_h);
    // The rest of the frame is kept, so its pixels must still be there and at the same scale; only
    // the software renderer is relied on for that. Comparing floats exactly works because draw()
    // does the same divisions, so equal sizes give equal results.
    bool const kept = m_software && m_drawn && out_w == m_drawn_w && out_h == m_drawn_h && screen.y == m_screen_height
        && out_w / screen.x == m_scale_x && out_h / screen.y == m_scale_y;
    if (!kept) {
        draw(scene);
        return;
    }
    m_time = scene.time();
    // Whole pixels around the area, a pixel more each way for what is drawn across its edges.
    PixelRect const p = to_pixels(area);
    // Clamped to the output. An area from 10.4 to 30.4 covers pixels 9 up to, but not including,
    // 32.
    int const x0 = std::max(0, static_cast<int>(std::floor(p.x)) - 1);
    int const y0 = std::max(0, static_cast<int>(std::floor(p.y)) - 1);
    int const x1 = std::min(out_w, static_cast<int>(std::ceil(p.x + p.w)) + 1);
    int const y1 = std::min(out_h, static_cast<int>(std::ceil(p.y + p.h)) + 1);
    if (x1 <= x0 || y1 <= y0)
        return;
    m_area = { x0, y0, x1 - x0, y1 - y0 };
    m_area_on = true;
    SDL_RenderSetClipRect(m_renderer, &m_area);
    // SDL's clip was just set behind apply_clip()'s back, so the remembered one no longer counts.
    m_clip_on = false;
    // The whole screen for now, because a backdrop has to cover all of it; it is narrowed to the
    // area only after the backdrop is found.
    m_screen = { 0, 0, screen.x, screen.y };
    m_backdrop = find_backdrop(scene);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    Color const clear = clear_colour();
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, 255);
    // A fill and not SDL_RenderClear, which ignores the clip and would wipe the pixels being kept.
    SDL_RenderFillRect(m_renderer, &m_area);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // Objects are culled against the area, in the scene's units.
    m_screen = { x0 / m_scale_x, m_screen_height - y1 / m_scale_y, (x1 - x0) / m_scale_x, (y1 - y0) / m_scale_y };
    Object& root = scene.root();
    for (std::size_t i = 0; i < root.child_count(); ++i)
        draw_object(root.child(i), 1, Clip {});
    // Off again before the next full draw, or apply_clip() would go on cutting to this area.
    m_area_on = false;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_clip_on = false;
    // Uploads of pictures that are gone go now too: a long scroll draws areas only.
    m_textures->sweep();
    m_corners->sweep();
    // Tells present() that sending m_area to the screen is enough.
    m_area_only = true;
}

// Finds a first child that amounts to clearing the screen: a plain, opaque, square-cornered colour
// over the whole screen. An opacity group or a button could change its alpha, so either rules it
// out. Only the first child qualifies, as nothing is drawn beneath it. Needs m_screen to be the
// full screen.
Object const* SdlRenderer::find_backdrop(Scene& scene) const
{
    Object& root = scene.root();
    if (root.child_count() == 0)
        return nullptr;
    Object const& first = root.child(0);
    auto const* image = first.get<ImageView>();
    if (!first.shown() || !image || !image->enabled || image->texture || image->color.a != 255
        || image->corner_radius * m_scale_y >= 0.5f || first.get<OpacityGroup>() || first.get<Button>())
        return nullptr;
    // All four edges must reach the screen's; scene coordinates grow upwards, so top() is the
    // larger y.
    Rect const r = first.rect();
    if (r.x > m_screen.x || r.y > m_screen.y || r.right() < m_screen.right() || r.top() < m_screen.top())
        return nullptr;
    return &first;
}

Color SdlRenderer::clear_colour() const { return m_backdrop ? m_backdrop->get<ImageView>()->color : look.clear; }

// Shows what was drawn last. Headless renderers have no window and so take the plain path.
void SdlRenderer::present()
{
    SDL_Window* window = SDL_RenderGetWindow(m_renderer);
    if (m_area_only && m_software && window) {
        // The software renderer draws into the window's surface: only the area goes to the screen.
        SDL_RenderFlush(m_renderer);
        SDL_UpdateWindowSurfaceRects(window, &m_area, 1);
    } else {
        SDL_RenderPresent(m_renderer);
    }
    // Cleared so that presenting again without a new area shows the whole frame.
    m_area_only = false;
}

// Draws one object, then its children on top. The alpha passed in is the product of the opacities
// above, and the clip is the intersection of the scroll views above; both are handed on by value,
// so siblings do not affect each other. An object that is not shown hides its whole subtree.
void SdlRenderer::draw_object(Object& o, float alpha, Clip const& clip)
{
    if (!o.shown())
        return;
    // Culled against the screen and the scroll views' viewports before any component is looked
    // at; what lies below is still visited, as it need not lie inside its parent.
    Rect r = o.rect();
    bool visible = !r.empty() && r.overlaps(m_screen) && (!clip.on || r.overlaps(clip.rect));
    // Drawing an area, a clip must meet it too (an empty SDL clip would clip nothing).
    if (m_area_on && clip.on && !clip.rect.overlaps(m_screen))
        visible = false;
    bool has_children = o.child_count() > 0;
    if (!visible && !has_children)
        return;
    // Opacities multiply down the tree: 0.5 inside 0.5 leaves 0.25.
    if (auto* group = o.get<OpacityGroup>())
        alpha *= std::clamp(group->opacity, 0.f, 1.f);
    // About half a step of 255, which is as good as invisible, so the subtree is skipped.
    if (alpha <= 0.002f)
        return;
    // Changes the alpha passed on as well, so the button's caption fades with it.
    if (auto* button = o.get<Button>(); button && !button->usable)
        alpha *= look.unusable_alpha;

    if (visible) {
        // Set again for each visible object, because the subtree drawn before may have left
        // another clip behind.
        apply_clip(clip);
        if (auto* image = o.get<ImageView>()) {
            // The clear has already painted the backdrop. The pointer highlight below still
            // applies to it.
            if (&o != m_backdrop)
                draw_image(*image, r, alpha);
            auto* button = o.get<Button>();
            // A veil over the image, black when pressed and white when hovered, with the image's
            // own rounding. A button that is not usable gets none; an image without a button does.
            if (&o == m_pointer_target.get() && image->enabled && !(button && !button->usable))
                fill(to_pixels(r), m_pointer_pressed ? Color { 0, 0, 0, 255 } : Color { 255, 255, 255, 255 },
                     alpha * (m_pointer_pressed ? look.pressed_alpha : look.hover_alpha),
                     image->corner_radius * m_scale_y);
        }
        if (auto* bar = o.get<FillImage>())
            draw_fill(*bar, r, alpha);
        if (auto* label = o.get<TextLabel>())
            draw_label(*label, o, alpha);
        // Gets the clip as well, since it narrows it for its text and has to put it back.
        if (auto* field = o.get<InputField>())
            draw_field(*field, o, alpha, clip);
    }
    if (!has_children)
        return;

    // A scroll view clips its children, not itself. Nested ones intersect, so an inner viewport
    // never shows outside an outer one.
    Clip inner = clip;
    if (o.get<ScrollView>())
        inner = { clip.on ? clip.rect.intersect(r) : r, true };
    // Nothing below could show, and an empty SDL clip would switch clipping off.
    if (inner.on && inner.rect.empty())
        return;
    // Of a large grid, only the cells the layout placed can reach its viewport.
    for (std::size_t i = o.placed_begin(), end = o.placed_end(); i < end; ++i)
        draw_object(o.child(i), alpha, inner);
}

// Makes SDL's clip match the object's clip, cut to the area when one is being drawn, and calls SDL
// only on a change. Callers skip clips that miss the area, because an empty rectangle means no
// clipping to SDL.
void SdlRenderer::apply_clip(Clip const& clip)
{
    if (!clip.on && !m_area_on) {
        if (m_clip_on)
            SDL_RenderSetClipRect(m_renderer, nullptr);
        m_clip_on = false;
        return;
    }
    // These hold only while an area is drawn; otherwise a clip is on and overwrites them below.
    int x0 = m_area.x, y0 = m_area.y, x1 = m_area.x + m_area.w, y1 = m_area.y + m_area.h;
    if (clip.on) {
        PixelRect p = to_pixels(clip.rect);
        // Rounded outwards, so a pixel the viewport covers in part is still drawn: 10.3 to 20.2
        // becomes 10 to 21.
        int const cx0 = static_cast<int>(std::floor(p.x)), cy0 = static_cast<int>(std::floor(p.y));
        int const cx1 = static_cast<int>(std::ceil(p.x + p.w)), cy1 = static_cast<int>(std::ceil(p.y + p.h));
        if (m_area_on) {
            x0 = std::max(x0, cx0);
            y0 = std::max(y0, cy0);
            // Never left of x0, so the width cannot turn negative: area 0 to 50 against clip 60 to
            // 80 gives 60 to 60.
            x1 = std::max(x0, std::min(x1, cx1));
            y1 = std::max(y0, std::min(y1, cy1));
        } else {
            x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
        }
    }
    int wanted[4] { x0, y0, x1 - x0, y1 - y0 };
    // m_clip holds x, y, width and height as last given to SDL; it is trusted only while m_clip_on
    // is set.
    if (m_clip_on && std::equal(wanted, wanted + 4, m_clip))
        return;
    std::copy(wanted, wanted + 4, m_clip);
    SDL_Rect rect { x0, y0, x1 - x0, y1 - y0 };
    SDL_RenderSetClipRect(m_renderer, &rect);
    m_clip_on = true;
}

// Flips y, as the scene counts upwards and SDL downwards. With a screen 100 high at scale 2, a
// rectangle at y 10 and 20 high has its top at 30, so it starts at pixel (100 - 30) * 2 = 140 and
// is 40 high. Nothing is rounded here.
SdlRenderer::PixelRect SdlRenderer::to_pixels(Rect const& r) const
{
    return { r.x * m_scale_x, (m_screen_height - r.top()) * m_scale_y, r.w * m_scale_x, r.h * m_scale_y };
}

void SdlRenderer::draw_image(ImageView const& view, Rect const& r, float alpha)
{
    if (!view.enabled)
        return;
    PixelRect dst = to_pixels(r);
    float radius = view.corner_radius * m_scale_y;
    if (!view.texture) {
        // Without a picture the view is a plain box in its colour, unless it asks to stay clear
        // until one arrives.
        if (!view.clear_when_empty)
            fill(dst, view.color, alpha, radius);
        return;
    }
    // The opaque flag travels on to blit(), which can then do without blending.
    auto [texture, opaque] = m_textures->get(view.texture);
    if (!texture)
        return;
    float tw = static_cast<float>(view.texture->width()), th = static_cast<float>(view.texture->height());
    PixelRect src { 0, 0, tw, th };
    if (view.cover) {
        // Crop the picture to the rectangle's shape, around its centre.
        float wanted = dst.w / dst.h;
        if (tw / th > wanted) {
            // A 200 x 100 picture in a square: 2 is wider than 1, so the middle 100 texels, from
            // 50 to 150, are shown.
            src.w = th * wanted;
            src.x = (tw - src.w) / 2;
        } else {
            src.h = tw / wanted;
            src.y = (th - src.h) / 2;
        }
    } else if (view.preserve_aspect) {
        // The whole picture, as large as fits, centred.
        float k = std::min(dst.w / tw, dst.h / th);
        float w = tw * k, h = th * k;
        // The same picture fitted whole into 100 x 100: k is 0.5, so it is drawn 100 x 50, 25
        // pixels down.
        dst = { dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h };
    }
    // The reference goes along because the rounded corner cache finds its entries by picture, not
    // by SDL texture.
    blit(texture, opaque, view.texture->width(), view.texture->height(), src, dst, view.color, alpha, radius,
         &view.texture);
}

void SdlRenderer::draw_fill(FillImage const& bar, Rect const& r, float alpha)
{
    PixelRect dst = to_pixels(r);
    fill(dst, bar.background, alpha, 0);
    // Values outside 0 to 1 would draw past the bar or backwards.
    float k = std::clamp(bar.fill, 0.f, 1.f);
    if (bar.horizontal)
        dst.w *= k;
    else {
        // A vertical bar fills from the bottom, and pixel y grows downwards: 40 high at 0.25
        // starts 30 down and is 10 high.
        dst.y += dst.h * (1 - k);
        dst.h *= k;
    }
    fill(dst, bar.color, alpha, 0);
}

void SdlRenderer::draw_text_image(TextImage const& image, float x, float y, float scale, Color color, float alpha)
{
    // The cache is asked for text without naming a colour, so one image may serve labels of
    // different colours; tint and alpha are set anew for each copy.
    SDL_SetTextureColorMod(image.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(image.texture, scaled_alpha(color.a, alpha));
    SDL_FRect dst { x, y, image.width * scale, image.height * scale };
    SDL_RenderCopyF(m_renderer, image.texture, nullptr, &dst);
}

// A rich label on one line is drawn run by run, each with its own style. Wrapped or multi-line
// text goes out as a single image, so there the tags are only stripped and the label's own style
// and colour hold throughout.
void SdlRenderer::draw_label(TextLabel const& label, Object& o, float alpha)
{
    if (label.text.empty() || label.color.a == 0)
        return;
    // Text is rendered for the laid-out size and scaled by k when copied, so an object that grows
    // or shrinks in an animation does not need new images for each step.
    float k = object_scale(o);
    if (k <= 0)
        return;
    PixelRect box = to_pixels(o.rect());
    int pixels = static_cast<int>(std::lround(label.size * m_scale_y));
    auto place = [&](float width, float height) {
        float x = label.align == Align::Center ? box.x + (box.w - width) / 2
            : label.align == Align::End        ? box.x + box.w - width
                                               : box.x;
        float y = label.vertical_align == Align::Center ? box.y + (box.h - height) / 2
            : label.vertical_align == Align::End        ? box.y + box.h - height
                                                        : box.y;
        // Whole pixels, so unscaled text is not resampled between two of them.
        return std::pair { std::round(x), std::round(y) };
    };

    bool single_line = label.text.find('\n') == std::string::npos;
    if (label.rich && !label.wrap && single_line) {
        auto runs = parse_rich_text(label.text, label.bold);
        float total = 0, height = 0;
        auto measure_runs = [&] {
            total = 0;
            height = 0;
            for (auto const& run : runs) {
                if (auto const* img = m_texts->get(run.text, pixels, run.bold, run.italic, 0, Align::Start)) {
                    total += img->width * k;
                    height = std::max(height, img->height * k);
                }
            }
        };
        measure_runs();
        // Widths are measured again at the smaller size, as the total is needed to centre or
        // right-align the runs.
        if (int fitted = fitting_pixels(pixels, total, box.w); fitted != pixels) {
            pixels = fitted;
            measure_runs();
        }
        auto [x, y] = place(total, height);
        for (auto const& run : runs) {
            if (auto const* img = m_texts->get(run.text, pixels, run.bold, run.italic, 0, Align::Start)) {
                draw_text_image(*img, x, y, k, run.color.value_or(label.color), alpha);
                // x moves on by the drawn width, so the runs follow one another; they share the
                // same top.
                x += img->width * k;
            }
        }
        return;
    }

    std::string plain;
    std::string const* text = &label.text;
    if (label.rich) {
        for (auto const& run : parse_rich_text(label.text, label.bold))
            plain += run.text;
        text = &plain;
    }
    // The cache wraps in unscaled pixels: a box of 300 drawn at 1.5 wraps at 200. At least 1,
    // because 0 stands for no wrapping.
    int wrap = label.wrap ? std::max(1, static_cast<int>(box.w / k)) : 0;
    TextImage const* img = m_texts->get(*text, pixels, label.bold, false, wrap, label.align);
    if (img && !label.wrap) {
        // Only unwrapped text is set smaller; wrapped text breaks into lines instead.
        if (int fitted = fitting_pixels(pixels, img->width * k, box.w); fitted != pixels)
            img = m_texts->get(*text, fitted, label.bold, false, 0, label.align);
    }
    if (img) {
        auto [x, y] = place(img->width * k, img->height * k);
        draw_text_image(*img, x, y, k, label.color, alpha);
    }
}

// Draws a field's text or placeholder, then the selection band and caret while it is focused.
// Narrows the clip to the field's inside for that and restores the one it was given before
// returning.
void SdlRenderer::draw_field(InputField const& field, Object& o, float alpha, Clip const& clip)
{
    float k = object_scale(o);
    if (k <= 0)
        return;
    Rect r = o.rect();
    // Taken in scene units and scaled with the object, so the margin keeps its proportion.
    float inset = look.field_inset * k;
    Rect inner { r.x + inset, r.y, r.w - 2 * inset, r.h };
    if (inner.empty())
        return;
    // The text stays inside the field: a long entry scrolls so that its end (and the caret) shows.
    Clip text_clip { clip.on ? clip.rect.intersect(inner) : inner, true };
    // Checked before apply_clip(), for which an empty clip would mean no clipping.
    if (text_clip.rect.empty() || (m_area_on && !text_clip.rect.overlaps(m_screen)))
        return;
    apply_clip(text_clip);
    PixelRect box = to_pixels(inner);
    int pixels = static_cast<int>(std::lround(field.text_size * m_scale_y));
    bool showing_text = !field.text().empty();
    std::string const& shown = showing_text ? field.text() : field.placeholder;
    float shift = 0;
    float text_h = 0;
    if (auto const* img = m_texts->get(shown, pixels, false, false, 0, Align::Start)) {
        float w = img->width * k;
        text_h = img->height * k;
        // Text 260 wide in a box of 200 moves 60 to the left. A long placeholder stays put, so its
        // beginning shows.
        if (showing_text && w > box.w)
            shift = w - box.w;
        // All the text selected (Ctrl+A): a band behind it, so the next key's effect is no surprise.
        if (showing_text && field.focused() && field.all_selected())
            fill({ std::round(box.x - shift), box.y + (box.h - text_h) / 2, w, text_h }, look.caret, alpha * 0.35f, 0);
        draw_text_image(*img, std::round(box.x - shift), std::round(box.y + (box.h - text_h) / 2), k,
                        showing_text ? look.field_text : look.field_placeholder, alpha);
    }
    // The caret blinks on scene time: visible for the first 0.6 of each second.
    if (field.focused() && std::fmod(m_time, 1.0) < 0.6) {
        // The caret is a byte offset into the text, kept within it for the substr below.
        std::size_t caret = std::min(field.caret(), field.text().size());
        // Same size and style as the text image, and the same shift and scale, so the bar lands
        // between the right letters.
        float before = m_fonts->measure(std::string_view(field.text()).substr(0, caret), pixels, false, false) * k;
        // With no text and no placeholder there may be no image to take the height from, so the
        // font's height stands in.
        if (TTF_Font* f = m_fonts->font(pixels, false, false); f && text_h == 0)
            text_h = TTF_FontHeight(f) * k;
        // Two scene units wide, but at least one pixel, so it does not vanish in a small window.
        float caret_w = std::max(1.f, 2 * m_scale_x * k);
        PixelRect bar { std::round(box.x - shift + before), box.y + (box.h - text_h) / 2, caret_w, text_h };
        fill(bar, look.caret, alpha, 0);
    }
    apply_clip(clip);
}

// Fills a rectangle with a colour, or hands over to rounded() once the radius is half a pixel or
// more. Expects the draw blend mode to be BLEND, and leaves it so.
void SdlRenderer::fill(PixelRect const& dst, Color color, float alpha, float radius)
{
    if (color.a == 0 || dst.w <= 0 || dst.h <= 0)
        return;
    if (radius >= 0.5f) {
        rounded(dst, radius, color, alpha, nullptr, {});
        return;
    }
    Uint8 a = scaled_alpha(color.a, alpha);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, a);
    SDL_FRect rect { dst.x, dst.y, dst.w, dst.h };
    // Opaque fills need no blending, which the software renderer would do for every pixel.
    if (a == 255)
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(m_renderer, &rect);
    if (a == 255)
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::blit(SDL_Texture* texture, bool opaque, int tex_w, int tex_h, PixelRect const& src,
                       PixelRect const& dst, Color tint, float alpha, float radius, gfx::TextureRef const* picture)
{
    if (dst.w <= 0 || dst.h <= 0 || tint.a == 0)
        return;
    Uint8 a = scaled_alpha(tint.a, alpha);
    // Blending is dropped only when neither the picture nor the tint lets anything through.
    // rounded_from_body() later copies this choice, so it is made before the branch.
    SDL_SetTextureBlendMode(texture, opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (radius >= 0.5f) {
        // rounded() takes the source as fractions of the texture: texels 50 to 150 of 200 become x
        // 0.25 and width 0.5.
        PixelRect uv { src.x / tex_w, src.y / tex_h, src.w / tex_w, src.h / tex_h };
        rounded(dst, radius, tint, alpha, texture, uv, picture);
        return;
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, a);
    // Whole texels, and at least one, so a very thin crop still shows something.
    SDL_Rect s { static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                 std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h))) };
    SDL_FRect d { dst.x, dst.y, dst.w, dst.h };
    SDL_RenderCopyF(m_renderer, texture, &s, &d);
}

// A rectangle with round corners: the straight parts as plain rectangles (fast in every renderer,
// the software one included), each corner as a small triangle fan with a one-pixel ring that fades
// to transparent, so the curves are smooth without multisampling.
// A picture drawn at its size once (its body) is copied, not scaled, every frame: three
// rectangles of it and its four corners, cut round, made from it. False when SDL cannot make them,
// or when the picture is drawn at its own size anyway.
bool SdlRenderer::rounded_from_body(PixelRect const& dst, float radius, Color color, Uint8 a, SDL_Texture* texture,
                                    PixelRect const& uv, gfx::TextureRef const& picture)
{
    int tex_w = 0, tex_h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tex_w, &tex_h);
    // Fractions back to texels. Rounding both ends, not the width, keeps neighbouring parts
    // meeting at the same texel.
    RoundedCorners::Part const part { static_cast<int>(std::lround(uv.x * tex_w)),
                                      static_cast<int>(std::lround(uv.y * tex_h)),
                                      static_cast<int>(std::lround((uv.x + uv.w) * tex_w)),
                                      static_cast<int>(std::lround((uv.y + uv.h) * tex_h)) };
    // Nothing is lost in the casts, since rounded() has already brought dst and radius to whole
    // pixels.
    int const w = static_cast<int>(dst.w), h = static_cast<int>(dst.h), r = static_cast<int>(radius);
    if (part.x1 - part.x0 == w && part.y1 - part.y0 == h)
        return false;
    SDL_Texture* body = m_corners->body(picture, texture, part, w, h);
    // Cut from the body, which already has the drawn size, so the corners match the straight parts
    // texel for texel.
    SDL_Texture* corners = body ? m_corners->corners(picture, body, { 0, 0, w, h }, w, h, r) : nullptr;
    if (!corners)
        return false;
    // The body takes over the mode blit() chose for the picture, so an opaque one is still copied
    // without blending.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_SetTextureBlendMode(body, blend);
    SDL_SetTextureColorMod(body, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(body, a);
    auto copy = [&](int x, int y, int cw, int ch) {
        if (cw <= 0 || ch <= 0)
            return;
        SDL_Rect from { x, y, cw, ch };
        SDL_FRect to { dst.x + static_cast<float>(x), dst.y + static_cast<float>(y), static_cast<float>(cw),
                       static_cast<float>(ch) };
        SDL_RenderCopyF(m_renderer, body, &from, &to);
    };
    // For 100 x 60 with radius 10: a full-width band 40 high, then strips of 80 x 10 above and
    // below it. The four corner squares are left for the loop.
    copy(0, r, w, h - 2 * r);
    copy(r, 0, w - 2 * r, r);
    copy(r, h - r, w - 2 * r, r);
    SDL_SetTextureColorMod(corners, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(corners, a);
    for (int corner = 0; corner < 4; ++corner) {
        bool const right = corner % 2 == 1, bottom = corner >= 2;
        SDL_Rect from { right ? r : 0, bottom ? r : 0, r, r };
        SDL_FRect to { right ? dst.x + dst.w - radius : dst.x, bottom ? dst.y + dst.h - radius : dst.y, radius,
                       radius };
        SDL_RenderCopyF(m_renderer, corners, &from, &to);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

// Draws a rounded rectangle, filled with a colour when texture is null. The software renderer
// first tries a body made in advance, then a corner texture with three rectangles, then rows.
// Other renderers get three rectangles and a triangle mesh. Each way covers the corners once, so a
// translucent shape does not darken where pieces meet. Ends with the draw blend mode at BLEND, as
// the other methods expect.
void SdlRenderer::rounded(PixelRect const& exact, float radius, Color color, float alpha, SDL_Texture* texture,
                          PixelRect const& uv, gfx::TextureRef const* picture)
{
    // Whole pixels, so the rectangles (which renderers place on whole pixels) and the corners
    // (placed exactly) meet without a gap.
    float x0 = std::round(exact.x), y0 = std::round(exact.y);
    // The width comes from the rounded ends: 10.4 to 30.8 becomes 10 to 31, 21 wide, so neighbours
    // sharing an edge still share it.
    PixelRect const dst { x0, y0, std::round(exact.x + exact.w) - x0, std::round(exact.y + exact.h) - y0 };
    if (dst.w <= 0 || dst.h <= 0)
        return;
    // At most half the shorter side: a radius of 30 on 100 x 40 becomes 20, which makes a pill.
    radius = std::round(std::min({ radius, dst.w / 2, dst.h / 2 }));
    Uint8 a = scaled_alpha(color.a, alpha);
    SDL_Color inner_color { color.r, color.g, color.b, a };
    SDL_Color outer_color { color.r, color.g, color.b, 0 };
    int tex_w = 0, tex_h = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tex_w, &tex_h);
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, a);
    } else {
        SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, a);
        // Solid parts of an opaque colour need no blending; the mode goes back to BLEND before
        // anything soft is drawn.
        if (a == 255)
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    }
    // Gives the point of the texture, as a fraction, that belongs to a point of the shape.
    // Clamped, so rounding cannot reach outside the part being shown.
    auto tex_at = [&](float x, float y) {
        float u = std::clamp((x - dst.x) / dst.w, 0.f, 1.f);
        float v = std::clamp((y - dst.y) / dst.h, 0.f, 1.f);
        return SDL_FPoint { uv.x + u * uv.w, uv.y + v * uv.h };
    };
    // Draws one piece of the shape: a plain fill, or the matching piece of the picture. Pieces
    // without an area are skipped, so callers need not check for strips the radius has used up.
    auto part = [&](PixelRect const& d) {
        if (d.w <= 0 || d.h <= 0)
            return;
        SDL_FRect to { d.x, d.y, d.w, d.h };
        if (!texture) {
            SDL_RenderFillRectF(m_renderer, &to);
            return;
        }
        SDL_FPoint a0 = tex_at(d.x, d.y), a1 = tex_at(d.x + d.w, d.y + d.h);
        int x0 = static_cast<int>(std::lround(a0.x * tex_w)), y0 = static_cast<int>(std::lround(a0.y * tex_h));
        int x1 = static_cast<int>(std::lround(a1.x * tex_w)), y1 = static_cast<int>(std::lround(a1.y * tex_h));
        // A thin part at the far edge may round to just past the texture: it takes the last texel.
        x0 = std::clamp(x0, 0, std::max(0, tex_w - 1));
        y0 = std::clamp(y0, 0, std::max(0, tex_h - 1));
        SDL_Rect from { x0, y0, std::clamp(x1 - x0, 1, std::max(1, tex_w - x0)),
                        std::clamp(y1 - y0, 1, std::max(1, tex_h - y0)) };
        SDL_RenderCopyF(m_renderer, texture, &from, &to);
    };
    // When this gives up, the drawing below still works: building a body puts the tint set above
    // back on the texture.
    if (m_software && radius >= 1 && texture && picture
        && rounded_from_body(dst, radius, color, a, texture, uv, *picture))
        return;
    // The band between the corners, which the remaining ways have in common.
    part({ dst.x, dst.y + radius, dst.w, dst.h - 2 * radius });
    if (m_software && radius >= 1) {
        // Three rectangles and four corner squares from a texture made once; row by row below only
        // when SDL cannot make that texture.
        int const r = static_cast<int>(radius);
        SDL_Texture* corners = nullptr;
        // A mask is white and depends on the radius alone, so one serves any colour; a picture
        // needs corners cut from its own texels.
        if (!texture)
            corners = m_corners->mask(r);
        else if (picture)
            corners = m_corners->corners(*picture, texture,
                                         { static_cast<int>(std::lround(uv.x * tex_w)),
                                           static_cast<int>(std::lround(uv.y * tex_h)),
                                           static_cast<int>(std::lround((uv.x + uv.w) * tex_w)),
                                           static_cast<int>(std::lround((uv.y + uv.h) * tex_h)) },
                                         static_cast<int>(dst.w), static_cast<int>(dst.h), r);
        if (corners) {
            part({ dst.x + radius, dst.y, dst.w - 2 * radius, radius });
            part({ dst.x + radius, dst.y + dst.h - radius, dst.w - 2 * radius, radius });
            SDL_SetTextureColorMod(corners, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(corners, a);
            for (int corner = 0; corner < 4; ++corner) {
                bool const right = corner % 2 == 1, bottom = corner >= 2;
                SDL_Rect from { right ? r : 0, bottom ? r : 0, r, r };
                SDL_FRect to { right ? dst.x + dst.w - radius : dst.x, bottom ? dst.y + dst.h - radius : dst.y, radius,
                               radius };
                SDL_RenderCopyF(m_renderer, corners, &from, &to);
            }
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            return;
        }
    }
    if (m_software) {
        // SDL's software rasteriser places triangle corners on half pixels and drops the right and
        // lower edges of thin triangles, which chips the right-hand corners. Here the corners are
        // drawn row by row instead: the covered part of each row as one rectangle (across the
        // straight edge between the two corners), then the pixel the curve crosses at either end
        // with its share of the alpha.
        int const rows = static_cast<int>(radius);
        // How far the curve lies in from the side at the middle of a row, counted from the outer
        // edge. Radius 10, row 0: dy is 9.5, half the chord is 3.12, so the inset is 6.88.
        auto inset_of = [radius](int row) {
            float dy = radius - (static_cast<float>(row) + 0.5f);
            return radius - std::sqrt(std::max(0.f, radius * radius - dy * dy));
        };
        for (int j = 0; j < rows; ++j) {
            // The first pixel wholly inside the curve: 7 for an inset of 6.88. The lower rows
            // mirror the upper ones.
            float solid = std::ceil(inset_of(j));
            for (float y : { dst.y + j, dst.y + dst.h - 1 - j })
                part({ dst.x + solid, y, dst.w - 2 * solid, 1 });
        }
        // The solid rows are all done by now, so the modes change once. The edge pixels that
        // follow are partly transparent and must blend.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        if (texture)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        for (int j = 0; j < rows; ++j) {
            float inset = inset_of(j);
            // For an inset of 6.88 that is about 0.12, so pixel 6 gets 12% of the alpha. A share
            // under 2% is not worth a call.
            float coverage = std::ceil(inset) - inset; // of the pixel the curve crosses
            if (coverage < 0.02f)
                continue;
            auto const share = static_cast<Uint8>(std::lround(a * coverage));
            if (texture)
                SDL_SetTextureAlphaMod(texture, share);
            else
                SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, share);
            float edge = std::floor(inset);
            for (float y : { dst.y + j, dst.y + dst.h - 1 - j }) {
                part({ dst.x + edge, y, 1, 1 });
                part({ dst.x + dst.w - 1 - edge, y, 1, 1 });
            }
        }
        return;
    }
    part({ dst.x + radius, dst.y, dst.w - 2 * radius, radius });
    part({ dst.x + radius, dst.y + dst.h - radius, dst.w - 2 * radius, radius });

    // Steps per quarter circle grow with the radius: 12 gives 8, and it stays between 2 and 16.
    int per_corner = std::clamp(static_cast<int>(radius / 1.5f), 2, 16);
    float const pi = 3.14159265f;
    struct Corner {
        float x, y, from;
    };
    // Angles run clockwise on screen because y grows downwards: from pi to 1.5 pi sweeps left to
    // up, which is the top left corner.
    Corner const corners[4] { { dst.x + radius, dst.y + radius, pi },
                              { dst.x + dst.w - radius, dst.y + radius, 1.5f * pi },
                              { dst.x + dst.w - radius, dst.y + dst.h - radius, 0 },
                              { dst.x + radius, dst.y + dst.h - radius, 0.5f * pi } };
    // The fading ring lies just inside the curve, so nothing is drawn outside the rectangle.
    float inner_r = std::max(0.f, radius - 1), outer_r = radius;
    // Members and not locals, so their memory is used again from shape to shape.
    m_vertices.clear();
    m_indices.clear();
    for (auto const& c : corners) {
        // Indices count through the shared list, so each corner starts from where its own centre
        // landed.
        int centre = static_cast<int>(m_vertices.size());
        m_vertices.push_back({ { c.x, c.y }, inner_color, tex_at(c.x, c.y) });
        // One more point than there are steps, since both ends of the arc are needed. Each point
        // adds an inner vertex, then an outer one.
        for (int i = 0; i <= per_corner; ++i) {
            float angle = c.from + 0.5f * pi * static_cast<float>(i) / per_corner;
            float ca = std::cos(angle), sa = std::sin(angle);
            float ix = c.x + ca * inner_r, iy = c.y + sa * inner_r;
            float ox = c.x + ca * outer_r, oy = c.y + sa * outer_r;
            m_vertices.push_back({ { ix, iy }, inner_color, tex_at(ix, iy) });
            m_vertices.push_back({ { ox, oy }, outer_color, tex_at(ox, oy) });
        }
        // Each step makes three triangles: a solid one from the centre to the inner arc, and two
        // that fill the ring out to the transparent edge. The inner vertices of neighbouring steps
        // lie two apart.
        for (int i = 0; i < per_corner; ++i) {
            int inner_a = centre + 1 + 2 * i, outer_a = inner_a + 1;
            int inner_b = inner_a + 2, outer_b = inner_b + 1;
            m_indices.insert(m_indices.end(),
                             { centre, inner_a, inner_b, inner_a, outer_a, outer_b, inner_a, outer_b, inner_b });
        }
    }
    // The corners fade at their edge, so they always blend; vertex colours carry tint and alpha.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // The tint set at the start would otherwise be multiplied in a second time.
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
}

// Reads back the frame as RGBA, four bytes a pixel with no padding between rows. Works on the
// output as it is now, so it needs an earlier draw() and sees later area draws too.
Result<gfx::Image, engine::CaptureError> SdlRenderer::read_pixels()
{
    using engine::CaptureError;
    // Before the first draw the output holds nothing meaningful, so this is an error and not a
    // blank picture.
    if (!m_drawn)
        return CaptureError { CaptureError::Kind::NothingDrawn, {}, {} };
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    if (w <= 0 || h <= 0)
        return CaptureError { CaptureError::Kind::NoOutput, {}, {} };
    gfx::Image image { w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4) };
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_clip_on = false;
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0)
        return CaptureError { CaptureError::Kind::NotReadBack, {}, SDL_GetError() };
    // The frame is opaque; a surface may leave alpha unset where nothing blended.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

Result<Ok, engine::CaptureError> SdlRenderer::capture(std::filesystem::path const& file)
{
    auto pixels = read_pixels();
    if (!pixels) {
        // read_pixels() knows nothing of the file, so its name is added here for whoever reports
        // the error.
        engine::CaptureError error = pixels.error();
        error.file = file;
        return error;
    }
    return write_png_file(file, *pixels);
}

}
