// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/DesktopHost.h"

#include "host/WindowPlacement.h"
#include "host/XftDensity.h"
#include "platform/core/Log.h"
#include "platform/engine/Driving.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/gfx/Codec.h"
#include "platform/services/DesktopDisplay.h"
#include "platform/store/Files.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <poll.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>

namespace lumora::host {

using engine::Orientation;
using engine::Vec2;

namespace {

// A frame after a stall (a debugger, a suspended laptop) is not allowed to jump the scene clock
// by more than this, so timers and animations go on from where they were.
constexpr double longest_frame_seconds = 0.25;
// A window system whose connection cannot be watched (not X11) is looked at this often.
constexpr std::chrono::milliseconds unwatched_display_wait(10);

SDL_Point rounded(Vec2 size)
{
    return { static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)) };
}

// SDL reads the window class from the environment when its video starts (there is no hint for
// it); a class the user set already is kept.
void set_window_class(std::string const& window_class)
{
    if (window_class.empty())
        return;
    setenv("SDL_VIDEO_X11_WMCLASS", window_class.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class.c_str(), 0);
}

// A Wayland session gets a native window (sway has no X server at all unless asked for one),
// except on GNOME: there SDL needs libdecor for a title bar, and XWayland's window has one. A
// driver the user chose is kept.
void choose_video_driver()
{
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    char const* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!wayland || !*wayland)
        return;
    bool gnome = desktop && std::string_view(desktop).find("GNOME") != std::string_view::npos;
    if (!gnome)
        setenv("SDL_VIDEODRIVER", "wayland,x11", 0);
}

// SDL asks libdbus for the session bus, and libdbus starts one (dbus-launch) when none is named
// and an X display is there; that bus outlives the app. The session's own bus is named for it
// when it has one at the usual place; otherwise no bus is started at all.
void keep_bus_from_starting()
{
    char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec)) {
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + std::string(runtime) + "/bus").c_str(), 1);
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

std::string describe(SDL_Rect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

}

DesktopHost::DesktopHost(engine::Engine& engine) : m_engine(&engine), m_input(engine) { }

DesktopHost::~DesktopHost()
{
    if (m_engine->renderer() == m_renderer.get())
        m_engine->set_renderer(nullptr);
    m_engine->on_orientation_change = nullptr;
    m_renderer.reset();
    for (SDL_Cursor* cursor : { m_hand, m_arrow }) {
        if (cursor)
            SDL_FreeCursor(cursor);
    }
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_sdl_started)
        SDL_QuitSubSystem(m_options.headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Result<Ok, HostError> DesktopHost::open(HostOptions const& options)
{
    m_options = options;
    m_engine->set_orientation_sizes(m_portrait, m_landscape);
    Vec2 size = m_engine->orientation() == Orientation::Portrait ? m_portrait : m_landscape;
    m_engine->set_screen_size(size.x, size.y);

    if (options.headless) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            log_line(std::string("Host: SDL did not start: ") + SDL_GetError());
            return HostError::NoVideo;
        }
        m_sdl_started = true;
        auto renderer = SdlRenderer::create_headless(static_cast<int>(size.x), static_cast<int>(size.y));
        if (!renderer)
            return renderer.error();
        m_renderer = std::move(*renderer);
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        set_window_class(options.window_class);
        choose_video_driver();
        keep_bus_from_starting();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log_line(std::string("Host: no display: ") + SDL_GetError());
            return HostError::NoVideo;
        }
        m_sdl_started = true;
        char const* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string_view(driver) == "x11")
            m_window_scale = xft_density();
        m_input.set_window_scale(m_window_scale);
        if (m_window_scale != 1)
            log_line("Host: drawing at " + std::to_string(m_window_scale) + " pixels a unit (Xft.dpi)");
        // Made where it fits from the start: a window moved after it was made can still be
        // reported at its first place by the events of its making.
        SDL_Rect place = first_place(size);
        m_window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.w, place.h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            log_line(std::string("Host: no window: ") + SDL_GetError());
            return HostError::NoWindow;
        }
        auto renderer = SdlRenderer::create_for_window(m_window, options.vsync);
        if (!renderer)
            return renderer.error();
        m_renderer = std::move(*renderer);
        // After the renderer: making it may make the X window again, which drops its icon and
        // size hints.
        set_icon();
        m_made = std::chrono::steady_clock::now();
        place_window(m_engine->orientation());
        SDL_StartTextInput();
        window_resized();
        tell_display();
    }
    m_engine->set_renderer(m_renderer.get());
    m_engine->on_orientation_change = [this](Orientation o) { orientation_changed(o); };
    return Ok {};
}

void DesktopHost::orientation_changed(Orientation orientation)
{
    Vec2 size = orientation == Orientation::Portrait ? m_portrait : m_landscape;
    m_engine->set_screen_size(size.x, size.y);
    // The window manager may not give the size asked for: its answer comes as a size-change event,
    // and the layout follows that (asking SDL now would still tell the old size on X11).
    if (m_window)
        place_window(orientation);
}

SDL_Point DesktopHost::to_window(Vec2 units) const
{
    return rounded({ units.x * m_window_scale, units.y * m_window_scale });
}

Vec2 DesktopHost::to_units(int width, int height) const
{
    return { static_cast<float>(width) / m_window_scale, static_cast<float>(height) / m_window_scale };
}

SDL_Rect DesktopHost::first_place(Vec2 size) const
{
    bool portrait = m_engine->orientation() == Orientation::Portrait;
    SDL_Point minimum = portrait ? portrait_minimum : landscape_minimum;
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
        SDL_Point wanted = to_window(size);
        return { static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), wanted.x,
                 wanted.y };
    }
    return WindowPlacement::fit(to_window(size), to_window({ float(minimum.x), float(minimum.y) }), usable, {}).rect;
}

void DesktopHost::tell_display()
{
    auto* display = m_engine->find_service<services::DesktopDisplay>();
    if (!m_window || !display)
        return;
    int index = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    int window_w = 0, window_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(m_window, &window_w, &window_h);
    if (m_renderer)
        SDL_GetRendererOutputSize(m_renderer->sdl(), &out_w, &out_h);
    Vec2 screen = m_engine->screen_size();
    if (out_w > 0 && screen.x > 0)
        display->set_density(static_cast<float>(out_w) / screen.x);
    // Where the window system scales windows (a drawable larger than the window), its displays are
    // in logical pixels; on X11 they are in pixels, whatever the window's own scale.
    float logical = window_w > 0 && out_w > 0 ? static_cast<float>(out_w) / window_w : 1;
    SDL_Rect bounds {};
    if (SDL_GetDisplayBounds(index, &bounds) == 0)
        display->set_size(static_cast<int>(std::lround(bounds.w * logical)),
                          static_cast<int>(std::lround(bounds.h * logical)));
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "wayland") {
        // A Wayland window does not know its place: the centre of its display stands in.
        display->set_window_point(bounds.x + bounds.w / 2, bounds.y + bounds.h / 2);
        return;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    display->set_window_point(x + window_w / 2, y + window_h / 2);
}

void DesktopHost::place_window(Orientation orientation)
{
    bool portrait = orientation == Orientation::Portrait;
    SDL_Point units_minimum = portrait ? portrait_minimum : landscape_minimum;
    SDL_Point minimum = to_window({ float(units_minimum.x), float(units_minimum.y) });
    SDL_Point wanted = to_window(portrait ? m_portrait : m_landscape);

    int display = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0) {
        // Nothing known of the display: the size alone, where the window manager puts it.
        SDL_SetWindowMinimumSize(m_window, minimum.x, minimum.y);
        SDL_SetWindowSize(m_window, wanted.x, wanted.y);
        return;
    }
    // The frame is known once the window manager has framed the window (so not before the first show).
    WindowPlacement::Frame frame;
    if (SDL_GetWindowBordersSize(m_window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = {};
    WindowPlacement placement = WindowPlacement::fit(wanted, minimum, usable, frame);
    m_placed_frame = frame;
    // The hint reaches the window manager; it is never larger than the room there is.
    SDL_SetWindowMinimumSize(m_window, std::min(minimum.x, placement.rect.w), std::min(minimum.y, placement.rect.h));
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
        return;
    SDL_SetWindowSize(m_window, placement.rect.w, placement.rect.h);
    SDL_SetWindowPosition(m_window, placement.rect.x, placement.rect.y);
    Vec2 size = to_units(placement.rect.w, placement.rect.h);
    (portrait ? m_portrait : m_landscape) = size;
    m_engine->set_orientation_sizes(m_portrait, m_landscape);
    m_engine->set_screen_size(size.x, size.y);
    log_line("Host: window at " + describe(placement.rect) + " on display " + std::to_string(display) + " (usable "
             + describe(usable) + ")");
}

void DesktopHost::fit_to_the_frame()
{
    if (m_frame_fitted || !m_window)
        return;
    // A window manager that frames the window does so at once; after a few seconds the frame
    // is what the user has, and the window stays where it is.
    if (std::chrono::steady_clock::now() - m_made > std::chrono::seconds(5)) {
        m_frame_fitted = true;
        return;
    }
    WindowPlacement::Frame frame;
    if (SDL_GetWindowBordersSize(m_window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0
        || frame == WindowPlacement::Frame {} || frame == m_placed_frame)
        return;
    m_frame_fitted = true;
    log_line("Host: the window manager's frame is " + std::to_string(frame.top) + "," + std::to_string(frame.left) + ","
             + std::to_string(frame.bottom) + "," + std::to_string(frame.right) + "; fitting the window again");
    place_window(m_engine->orientation());
}

void DesktopHost::follow_the_mouse()
{
    if (!m_window || !m_renderer)
        return;
    engine::Scene* scene = m_engine->scene();
    engine::Object* target = nullptr;
    if (scene && m_mouse_inside) {
        Vec2 at = engine::window_to_screen(*m_engine, { static_cast<float>(m_mouse.x), static_cast<float>(m_mouse.y) });
        target = engine::Input::tap_handler_at(*scene, at);
    }
    bool const pressed = target && m_mouse_down;
    if (target == m_mouse_target.get() && pressed == m_mouse_target_pressed)
        return;
    m_mouse_target = engine::Handle<engine::Object>(target);
    m_mouse_target_pressed = pressed;
    m_renderer->set_pointer_target(target, pressed);
    m_engine->request_redraw();
    if (!m_hand)
        m_hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (!m_arrow)
        m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (SDL_Cursor* cursor = target ? m_hand : m_arrow)
        SDL_SetCursor(cursor);
}

void DesktopHost::toggle_full_screen()
{
    if (!m_window)
        return;
    bool full = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log_line(std::string("Host: full screen not changed: ") + SDL_GetError());
}

void DesktopHost::set_icon()
{
    if (m_options.icon.empty())
        return;
    auto bytes = store::read_file(m_options.icon, gfx::max_picture_file_bytes);
    if (!bytes) {
        log_warning("Host: no window icon: cannot read " + m_options.icon.string());
        return;
    }
    auto image = gfx::decode_image(std::span(reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size()));
    if (!image || image->empty()) {
        log_line("Host: no window icon: " + m_options.icon.string() + " is not a picture");
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->rgba.data(), image->width, image->height, 32,
                                                              image->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    SDL_SetWindowIcon(m_window, surface); // SDL copies the pixels
    SDL_FreeSurface(surface);
}

void DesktopHost::window_resized()
{
    if (!m_window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    Vec2 size = to_units(w, h);
    m_engine->set_screen_size(size.x, size.y);
    // Full screen is not a size to come back to.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
        return;
    // The size of the window is remembered per orientation, so a scene load that sets the same
    // orientation again keeps the size the user chose.
    if (m_engine->orientation() == Orientation::Portrait)
        m_portrait = size;
    else
        m_landscape = size;
    m_engine->set_orientation_sizes(m_portrait, m_landscape);
    m_engine->set_screen_size(size.x, size.y);
}

void DesktopHost::handle_event(SDL_Event const& e)
{
    if (e.type == SDL_QUIT) {
        m_engine->quit();
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        fit_to_the_frame();
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            window_resized();
            tell_display();
            m_engine->request_redraw();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: tell_display(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: m_engine->request_redraw(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (on_focus_change)
                on_focus_change(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (on_focus_change)
                on_focus_change(false);
            break;
        case SDL_WINDOWEVENT_LEAVE: m_mouse_inside = false; break;
        case SDL_WINDOWEVENT_CLOSE: m_engine->quit(); break;
        default: break;
        }
        return;
    }
    if (e.type == SDL_MOUSEMOTION) {
        m_mouse = { e.motion.x, e.motion.y };
        m_mouse_inside = true;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        m_mouse = { e.button.x, e.button.y };
        m_mouse_inside = true;
        m_mouse_down = e.type == SDL_MOUSEBUTTONDOWN;
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
        if (!e.key.repeat)
            toggle_full_screen();
        return;
    }
    m_input.handle(e);
}

bool DesktopHost::frame()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle_event(e);
    if (m_engine->quit_requested())
        return false;
    follow_the_mouse();
    auto now = std::chrono::steady_clock::now();
    double dt = m_first_frame ? 0 : std::chrono::duration<double>(now - m_last_frame).count();
    m_first_frame = false;
    m_last_frame = now;
    // A wait for the next due moment is no stall: the clock goes on by the time waited.
    m_engine->step(std::min(dt, m_longest_step));
    m_longest_step = longest_frame_seconds;
    m_present_seconds = 0;
    if (m_renderer && m_engine->drew_last_frame()) {
        auto const began = std::chrono::steady_clock::now();
        m_renderer->present();
        m_present_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    if (on_frame_done)
        on_frame_done();
    return !m_engine->quit_requested();
}

int DesktopHost::display_fd() const
{
    if (!m_window)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

void DesktopHost::wait_until(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    using namespace std::chrono;
    // One wait for everything that can end it: window events on the display's connection, and the
    // descriptors and timers of the I/O under way. An idle app has none of the latter, so it sleeps
    // until an event or its next due moment.
    WaitSet set;
    m_engine->collect_waits(set);
    int const display = display_fd();
    set.watch(display, POLLIN);
    if (m_window && display < 0)
        set.at_most(unwatched_display_wait);
    // Events SDL already read from the connection (while drawing) would not wake the wait.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        return;
    std::optional<milliseconds> left;
    if (deadline) {
        // Rounded up, so the frame after the wait does not come before a due moment.
        left = ceil<milliseconds>(*deadline - steady_clock::now());
        if (left->count() <= 0)
            return;
    }
    if (set.within)
        left = left ? std::min(*left, *set.within) : *set.within;
    int const timeout = left ? static_cast<int>(std::min<long long>(left->count(), 24 * 3600 * 1000)) : -1;
    if (timeout == 0)
        return;
    ::poll(set.fds.data(), static_cast<nfds_t>(set.fds.size()), timeout);
}

void DesktopHost::run()
{
    auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1.0, m_options.max_fps)));
    while (true) {
        auto start = std::chrono::steady_clock::now();
        if (!frame())
            break;
        // Nothing moves: sleep until the next due moment (or an event), the frame rate's period at
        // the least.
        double idle = m_engine->seconds_until_next_frame();
        if (idle <= 0) {
            wait_until(start + period);
            continue;
        }
        if (std::isinf(idle)) {
            m_longest_step = std::numeric_limits<double>::infinity();
            wait_until(std::nullopt);
            continue;
        }
        m_longest_step = idle + longest_frame_seconds;
        auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::min(idle, 24.0 * 3600)));
        wait_until(std::max(start + period, std::chrono::steady_clock::now() + wait));
    }
}

}
