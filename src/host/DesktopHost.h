// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "host/WindowPlacement.h"

#include "host/HostError.h"
#include "host/InputMapper.h"
#include "host/SdlRenderer.h"
#include "platform/core/Result.h"
#include "platform/engine/Engine.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumora::host {

struct HostOptions {
    bool headless = false; // the software renderer on a surface, no window
    bool vsync = true;
    double max_fps = 60; // frames are also paced by this where vsync does not hold them
    std::string title = "Lumora Wallpaper";
    // The window's class, which desktops match to the desktop entry of the same name.
    std::string window_class = LUMORA_APP_ID;
    // The window's icon (a PNG); empty or unreadable: SDL's default.
    std::filesystem::path icon;
};

// The desktop stand-in for the phone: a resizable SDL window (or none, headless) that the engine
// draws into, and the frame loop on real time. The portrait layout gets a 540 x 960 window, the
// landscape one 1280 x 800, each scaled down to what the display leaves usable and centred there,
// on the first show and on every turn of the screen; resizing the window by hand resizes the
// layout (in window units; a HiDPI drawable is drawn at full resolution; on X11 the window is made
// Xft.dpi / 96 times larger and drawn at its pixels), never below the size the layout needs to stay
// legible. Focus changes of the window are handed to on_focus_change.
class DesktopHost {
public:
    explicit DesktopHost(engine::Engine&);
    ~DesktopHost();
    DesktopHost(DesktopHost const&) = delete;
    DesktopHost& operator=(DesktopHost const&) = delete;

    Result<Ok, HostError> open(HostOptions const&);

    // One frame: window events, a step of the engine by the real time since the last frame, the
    // picture shown. False once the engine has been asked to quit.
    bool frame();
    // Frames until the engine quits, paced to max_fps.
    void run();

    void handle_event(SDL_Event const&);

    std::function<void(bool focused)> on_focus_change;
    // Called after every frame (the frame statistics).
    std::function<void()> on_frame_done;
    // The time the last frame took to be shown on the window (0 when it was not drawn).
    double last_present_seconds() const { return m_present_seconds; }

    SdlRenderer* renderer() { return m_renderer.get(); }
    SDL_Window* window() { return m_window; }

    static constexpr engine::Vec2 portrait_size { 540, 960 };
    static constexpr engine::Vec2 landscape_size { 1280, 800 };
    // Below these the header's buttons run into the title and the search field.
    static constexpr SDL_Point portrait_minimum { 400, 560 };
    static constexpr SDL_Point landscape_minimum { 720, 480 };

    // Full screen on or off (F11).
    void toggle_full_screen();

private:
    void orientation_changed(engine::Orientation);
    void window_resized();
    // Fits the window to the usable area of its display and centres it there.
    void place_window(engine::Orientation);
    // The first placement comes before the window manager has framed the window; once the frame
    // is known (the first window events after the show), the window is fitted again, once.
    void fit_to_the_frame();
    // The hover and pressed look and the hand pointer over what a click would reach.
    void follow_the_mouse();
    void set_icon();
    // Tells the app the pixel size of the display the window is on, where the window is in the
    // desktop's layout and the window's density (DesktopDisplay).
    void tell_display();
    // Window coordinates of a length in layout units, and back.
    SDL_Point to_window(engine::Vec2 units) const;
    engine::Vec2 to_units(int width, int height) const;
    SDL_Rect first_place(engine::Vec2 size) const;
    // Sleeps until the deadline (none: until something happens), an input event, or I/O that
    // platform code has under way needs looking at.
    void wait_until(std::optional<std::chrono::steady_clock::time_point> deadline);
    // The descriptor of the window system's connection, when its driver has one we can watch (X11).
    int display_fd() const;

    engine::Engine* m_engine;
    HostOptions m_options;
    InputMapper m_input;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    bool m_sdl_started = false;
    engine::Vec2 m_portrait = portrait_size;
    engine::Vec2 m_landscape = landscape_size;
    std::chrono::steady_clock::time_point m_last_frame {};
    bool m_first_frame = true;
    WindowPlacement::Frame m_placed_frame; // the frame the last placement took off
    bool m_frame_fitted = false;
    std::chrono::steady_clock::time_point m_made {};
    SDL_Point m_mouse {};
    bool m_mouse_inside = false;
    bool m_mouse_down = false;
    engine::Handle<engine::Object> m_mouse_target;
    bool m_mouse_target_pressed = false;
    SDL_Cursor* m_hand = nullptr;
    SDL_Cursor* m_arrow = nullptr;
    double m_present_seconds = 0;
    // How far the next frame may move the scene clock: a stall moves it by a frame at most, an
    // intended wait by the time waited.
    double m_longest_step = 0.25;
    // Window coordinates per layout unit: the density on X11, which scales nothing itself; 1 where
    // the window system scales the window (Wayland gives it a larger drawable instead).
    float m_window_scale = 1;
};

}
