// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

#include "host/FontSet.h"
#include "host/HostError.h"
#include "host/TextCache.h"
#include "host/RoundedCorners.h"
#include "host/TextureCache.h"
#include "platform/core/Result.h"
#include "platform/engine/Engine.h"
#include "platform/gfx/Image.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace lumora::engine {
class Object;
class TextLabel;
class ImageView;
class InputField;
class FillImage;
}

namespace lumora::host {

// Colours the renderer uses for what the widgets do not colour themselves.
struct RendererLook {
    engine::Color clear { 0, 0, 0, 255 };
    engine::Color field_text { 236, 238, 244, 255 };
    engine::Color field_placeholder { 150, 156, 172, 255 };
    engine::Color caret { 255, 255, 255, 255 };
    float field_inset = 14;      // layout units between a field's edge and its text
    float unusable_alpha = 0.4f; // a button that is not usable, and everything on it, is drawn this faint
    float hover_alpha = 0.10f;   // white over what a click under the pointer would reach
    float pressed_alpha = 0.22f; // black over it while the button is held
};

// Draws the active scene with SDL2: in tree order, each active object's image view, fill image, text
// label and input field, clipped to the viewports of the scroll views above it, faded by the opacity
// groups above it. Layout units map to output pixels by the ratio of the output size to the
// engine's screen size, so a HiDPI window is drawn at its full resolution with the same layout.
//
// Two ways to make one: on a window (the GPU renderer when there is one, else SDL's software one),
// or headless on a software surface the size of the screen, which needs no display and is what
// screenshots and tests use. Uploaded textures and rendered text are cached; nothing is allocated
// or loaded per frame once a scene has been seen. draw() leaves the frame unpresented, so
// capture() reads exactly what was drawn; the host calls present() after the engine's step.
class SdlRenderer final : public engine::Renderer {
public:
    static Result<std::unique_ptr<SdlRenderer>, HostError> create_headless(int width, int height);
    static Result<std::unique_ptr<SdlRenderer>, HostError> create_for_window(SDL_Window* window, bool vsync);
    ~SdlRenderer() override;
    SdlRenderer(SdlRenderer const&) = delete;
    SdlRenderer& operator=(SdlRenderer const&) = delete;

    void draw(engine::Scene&) override;
    // With SDL's software renderer the last frame stays in its surface: only `area` is drawn
    // again (cleared, then every object over it, clipped to it), and present() shows only that.
    void draw_area(engine::Scene&, engine::Rect const& area) override;
    // What a click under the mouse would reach, drawn lighter (darker while pressed); none when
    // the mouse is elsewhere. Only the real mouse sets it: a script's taps leave it alone.
    void set_pointer_target(engine::Object* target, bool pressed)
    {
        m_pointer_target = engine::Handle<engine::Object>(target);
        m_pointer_pressed = pressed;
    }
    Result<Ok, engine::CaptureError> capture(std::filesystem::path const& file) override;
    void present();

    // The pixels of the frame drawn last, at output resolution.
    Result<gfx::Image, engine::CaptureError> read_pixels();

    RendererLook look;
    bool headless() const { return m_surface != nullptr; }
    SDL_Renderer* sdl() const { return m_renderer; }
    TextureCache const& textures() const { return *m_textures; }
    TextCache const& texts() const { return *m_texts; }
    RoundedCorners const& corners() const { return *m_corners; }

private:
    engine::Handle<engine::Object> m_pointer_target;
    // The frame's backdrop: an opaque plain colour over the whole screen, drawn first. The frame
    // is cleared to its colour instead of being filled twice.
    engine::Object const* find_backdrop(engine::Scene&) const;
    engine::Object const* m_backdrop = nullptr;
    engine::Color clear_colour() const;
    bool m_pointer_pressed = false;
    SdlRenderer(SDL_Renderer*, SDL_Surface*, std::unique_ptr<FontSet>);
    void make_caches();
    void fit_headless_surface(int width, int height);

    struct Clip {
        engine::Rect rect;
        bool on = false;
    };
    void draw_object(engine::Object&, float alpha, Clip const& clip);
    void apply_clip(Clip const& clip);
    void draw_image(engine::ImageView const&, engine::Rect const&, float alpha);
    void draw_fill(engine::FillImage const&, engine::Rect const&, float alpha);
    void draw_label(engine::TextLabel const&, engine::Object&, float alpha);
    void draw_field(engine::InputField const&, engine::Object&, float alpha, Clip const& clip);
    void draw_text_image(TextImage const&, float x, float y, float scale, engine::Color, float alpha);

    // Pixel rectangle (origin top left) of a screen rectangle.
    struct PixelRect {
        float x = 0, y = 0, w = 0, h = 0;
    };
    PixelRect to_pixels(engine::Rect const&) const;
    void fill(PixelRect const&, engine::Color, float alpha, float radius);
    void blit(SDL_Texture*, bool opaque, int tex_w, int tex_h, PixelRect const& src, PixelRect const& dst,
              engine::Color tint, float alpha, float radius, gfx::TextureRef const* picture = nullptr);
    bool rounded_from_body(PixelRect const& dst, float radius, engine::Color, Uint8 alpha, SDL_Texture*,
                           PixelRect const& uv, gfx::TextureRef const& picture);
    void rounded(PixelRect const& dst, float radius, engine::Color, float alpha, SDL_Texture*, PixelRect const& uv,
                 gfx::TextureRef const* picture = nullptr);

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr; // headless only
    std::unique_ptr<FontSet> m_fonts;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<TextCache> m_texts;
    std::unique_ptr<RoundedCorners> m_corners;
    float m_scale_x = 1, m_scale_y = 1;
    float m_screen_height = 0;
    engine::Rect m_screen {};
    double m_time = 0;
    bool m_drawn = false;
    bool m_clip_on = false;
    bool m_software = false; // SDL's software renderer: rounded corners come from RoundedCorners
    int m_clip[4] {};
    // While an area is drawn: every clip lies inside it.
    bool m_area_on = false;
    SDL_Rect m_area {};
    // What the frame drawn last changed in the window: all of it, or only `m_area`.
    bool m_area_only = false;
    int m_drawn_w = 0, m_drawn_h = 0;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

}
