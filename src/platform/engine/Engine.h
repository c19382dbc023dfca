// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/engine/CaptureError.h"
#include "platform/core/Verify.h"
#include "platform/engine/FrameSignature.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/core/WaitSet.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace lumora::engine {

enum class Orientation { Portrait, LandscapeLeft };

// When a frame is drawn: only when what it shows changed, or every frame.
enum class Redraw { WhenChanged, Always };

// Where the time of the last frame went, in seconds of real time.
struct FrameTimes {
    double work = 0; // the frame's steps, drawing excluded
    double draw = 0; // the renderer's drawing (0 when the frame was not drawn)
};

// Draws a scene; the desktop host provides one (the engine itself knows nothing of windows).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(Scene&) = 0;
    // Draws only what lies in `area`, the rest of the frame drawn last staying as it is (a caret's
    // blink); a renderer that cannot keep its last frame draws the whole one.
    virtual void draw_area(Scene& scene, Rect const& /*area*/) { draw(scene); }
    // Writes the frame drawn last as a PNG; why not when it cannot.
    virtual Result<Ok, CaptureError> capture(std::filesystem::path const& file) = 0;
};

// The engine: the scene registry and loader, the active scene, the clock, input, and the services
// components reach through it. The host drives it one frame at a time with step(seconds); the test
// host does the same on a virtual clock.
//
// A frame, in this order: start steps of components that are new on active objects; completions
// of platform I/O (the pollers); a layout pass; fixed steps of 0.02 s of scene time until caught up (physics-step
// callbacks, then trigger reports); input events; per-frame callbacks; due delayed calls and
// routines; animators and tweens; layout and drawing; end-of-frame routines; freeing what was
// destroyed; a pending scene load.
class Engine {
public:
    static constexpr double fixed_step_seconds = 0.02;

    Engine();
    ~Engine();
    Engine(Engine const&) = delete;
    Engine& operator=(Engine const&) = delete;

    SceneLoader& scenes() { return m_loader; }
    Scene* scene() { return m_scene.get(); }
    std::string const& active_scene_name() const;

    // Builds the first scene now (its load steps run; start steps come with the first frame).
    void start(std::string const& first_scene);
    void step(double seconds);

    double time() const { return m_time; }
    std::uint64_t frame() const { return m_frame; }

    Rect screen_rect() const { return { 0, 0, m_screen.x, m_screen.y }; }
    Vec2 screen_size() const { return m_screen; }
    void set_screen_size(float width, float height) { m_screen = { width, height }; }
    Orientation orientation() const { return m_orientation; }
    // Turns the screen: the screen size becomes the one set for that orientation (the host may
    // change it again when its window is resized).
    void set_orientation(Orientation);
    void set_orientation_sizes(Vec2 portrait, Vec2 landscape)
    {
        m_portrait_size = portrait;
        m_landscape_size = landscape;
    }
    std::function<void(Orientation)> on_orientation_change;

    Input& input() { return m_input; }

    // Services by type: the host provides them, components find them.
    template<typename T>
    void provide(T& service)
    {
        m_services[std::type_index(typeid(T))] = &service;
    }
    template<typename T>
    T& service() const
    {
        auto it = m_services.find(std::type_index(typeid(T)));
        LUMORA_VERIFY(it != m_services.end(),
                      "service not provided: the host must call Engine::provide<T>() first, or ask find_service<T>() "
                      "where it is optional");
        return *static_cast<T*>(it->second);
    }
    template<typename T>
    T* find_service() const
    {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Platform I/O that hands its completions over on this thread (the web client, ...).
    void add_poller(std::function<void(std::chrono::milliseconds)> poller) { m_pollers.push_back(std::move(poller)); }
    // Lets platform I/O make progress, waiting up to `max_wait` for it (the test host's frames).
    void wait_for_io(std::chrono::milliseconds max_wait);
    // Platform I/O that the host's wait between frames watches: each source adds the descriptors
    // of what it has under way (nothing when idle). Its completions are still handed over by its
    // poller, in the next frame.
    void add_wait_source(std::function<void(WaitSet&)> source) { m_wait_sources.push_back(std::move(source)); }
    void collect_waits(WaitSet& set) const
    {
        for (auto const& source : m_wait_sources)
            source(set);
    }

    // Drawing. A frame is drawn when what it shows differs from the frame drawn last (or always,
    // with Redraw::Always); the scene's clock, routines and delayed calls run either way.
    void set_redraw(Redraw redraw) { m_redraw = redraw; }
    Redraw redraw() const { return m_redraw; }
    // The next frame is drawn whatever it shows (the window was exposed or resized).
    void request_redraw() { m_redraw_requested = true; }
    bool drew_last_frame() const { return m_drew; }
    std::uint64_t frames_drawn() const { return m_frames_drawn; }
    FrameTimes const& last_frame_times() const { return m_times; }
    // How long the host may wait before the next frame: 0 while anything moves or waits for a
    // frame (input, a changed picture, tweens, animators, routines waiting for a frame or a
    // condition, a blinking caret's next change, a scene to start), else the time until the next
    // delayed call or timed routine is due (infinity when there is none).
    double seconds_until_next_frame() const;

    void set_renderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* renderer() const { return m_renderer; }
    // A PNG of the next drawn frame; the callback gets an empty string, or the reason it failed.
    void request_screenshot(std::filesystem::path file, std::function<void(std::string const&)> done);

    void quit() { m_quit = true; }
    bool quit_requested() const { return m_quit; }

    // Called at the end of every frame (the script driver).
    std::function<void()> after_frame;
    // The scene time at which after_frame needs its next frame (a script's wait ends); infinity
    // when it needs none. Unset: it needs none.
    std::function<double()> after_frame_due;

private:
    void load_pending_scene();
    void run_animators();

    SceneLoader m_loader;
    std::unique_ptr<Scene> m_scene;
    Input m_input;
    double m_time = 0;
    double m_fixed_time = 0;
    std::uint64_t m_frame = 0;
    Vec2 m_screen { 540, 960 };
    Orientation m_orientation = Orientation::Portrait;
    Vec2 m_portrait_size { 540, 960 };
    Vec2 m_landscape_size { 1280, 800 };
    std::unordered_map<std::type_index, void*> m_services;
    std::vector<std::function<void(std::chrono::milliseconds)>> m_pollers;
    std::vector<std::function<void(WaitSet&)>> m_wait_sources;
    Renderer* m_renderer = nullptr;
    struct Screenshot {
        std::filesystem::path file;
        std::function<void(std::string const&)> done;
    };
    std::vector<Screenshot> m_screenshots;
    bool m_quit = false;
    Redraw m_redraw = Redraw::WhenChanged;
    bool m_redraw_requested = true;
    bool m_drew = false;
    bool m_caret_blinks = false;
    std::uint64_t m_last_digest = 0;
    FrameSignature m_last_signature;
    std::uint64_t m_frames_drawn = 0;
    FrameTimes m_times;
};

}
