// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Engine.h"

#include "platform/core/Verify.h"
#include "platform/engine/Animator.h"
#include "platform/engine/FrameSignature.h"

#include <cmath>
#include <limits>

namespace lumora::engine {

Engine::Engine() = default;

// Members are destroyed in reverse order of declaration, so m_input and m_services would go before
// m_scene. Dropping the scene first keeps them alive while its objects are torn down.
Engine::~Engine() { m_scene.reset(); }

std::string const& Engine::active_scene_name() const { return m_loader.m_active; }

void Engine::set_orientation(Orientation orientation)
{
    // Set before the early return, so asking for the current orientation still restores its size,
    // and the callback already sees the new one.
    m_screen = orientation == Orientation::Portrait ? m_portrait_size : m_landscape_size;
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (on_orientation_change)
        on_orientation_change(orientation);
}

void Engine::start(std::string const& first_scene)
{
    m_loader.load(first_scene);
    load_pending_scene();
}

void Engine::load_pending_scene()
{
    if (!m_loader.m_pending)
        return;
    std::string name = *m_loader.m_pending;
    // Cleared before the builder runs, so a load the builder asks for stays pending until the end
    // of the next step. The name was copied out because this destroys it.
    m_loader.m_pending.reset();
    auto it = m_loader.m_builders.find(name);
    LUMORA_VERIFY(it != m_loader.m_builders.end(),
                  "SceneLoader::load of a scene that was never registered: register_scene() it first");
    // Everything of the old scene goes before the new one is built.
    m_input.reset();
    m_scene.reset();
    m_loader.m_active = name;
    m_scene = std::make_unique<Scene>(*this, name);
    // The new scene gets the engine's running clock before its builder runs, since the time does
    // not restart at zero with a scene.
    m_scene->scheduler().set_clock(m_time, m_frame);
    m_scene->tweens().set_now(m_time);
    it->second(*m_scene);
    m_scene->update_layout();
    m_scene->finish_build();
    m_redraw_requested = true;
}

void Engine::wait_for_io(std::chrono::milliseconds max_wait)
{
    for (auto& poll : m_pollers)
        poll(max_wait);
}

void Engine::request_screenshot(std::filesystem::path file, std::function<void(std::string const&)> done)
{
    m_screenshots.push_back({ std::move(file), std::move(done) });
}

void Engine::run_animators()
{
    auto const& animators = m_scene->components_of_kind(component_kind::advanced);
    // The size is read on each pass, so a list that grows during advance() is still walked by
    // index; empty entries are skipped.
    for (std::size_t i = 0; i < animators.size(); ++i) {
        if (Component* c = animators[i].get(); c && c->active())
            static_cast<Animator*>(c)->advance(m_time);
    }
    m_scene->tweens().advance(m_time);
}

double Engine::seconds_until_next_frame() const
{
    if (!m_scene)
        return std::numeric_limits<double>::infinity();
    Scene& scene = *m_scene;
    if (m_redraw == Redraw::Always || m_drew || m_redraw_requested || m_loader.m_pending || !m_screenshots.empty()
        || m_input.busy() || scene.tweens().count() > 0 || scene.starts_pending())
        return 0;
    auto const& animators = scene.components_of_kind(component_kind::advanced);
    for (std::size_t i = 0; i < animators.size(); ++i) {
        if (Component* c = animators[i].get(); c && c->active() && static_cast<Animator*>(c)->playing())
            return 0;
    }
    bool every_frame = false;
    double due = scene.scheduler().next_due(every_frame);
    if (every_frame)
        return 0;
    if (after_frame_due)
        due = std::min(due, after_frame_due());
    if (m_caret_blinks) {
        // The caret shows for the first 0.6 s of every second.
        double whole = std::floor(m_time);
        double edge = m_time - whole < 0.6 ? whole + 0.6 : whole + 1;
        due = std::min(due, edge);
    }
    return std::max(0.0, due - m_time);
}

void Engine::step(double seconds)
{
    if (!m_scene)
        return;
    auto const began = std::chrono::steady_clock::now();
    ++m_frame;
    m_time += std::max(0.0, seconds);
    Scene& scene = *m_scene;
    scene.scheduler().set_clock(m_time, m_frame);
    // A tween started during this frame (by a tap, a routine) starts at this frame's time.
    scene.tweens().set_now(m_time);

    scene.run_start_steps();
    for (auto& poll : m_pollers)
        poll(std::chrono::milliseconds(0));
    // Overlap tests see where objects are now, after what the last frame moved.
    scene.update_layout();
    while (m_fixed_time + fixed_step_seconds <= m_time + 1e-9) {
        m_fixed_time += fixed_step_seconds;
        scene.run_fixed_step();
    }
    // A frame that handles input is drawn whatever the digest says: what input changes on screen
    // is not always a widget's state (a focus mark the host draws, say).
    bool const had_input = m_input.busy();
    m_input.dispatch(scene);
    scene.run_frame_callbacks();
    scene.scheduler().run_due();
    run_animators();
    scene.update_layout();
    // Drawn when what the frame shows changed; a screenshot reads a frame drawn now.
    FrameSignature signature = FrameSignature::of(scene);
    m_caret_blinks = signature.caret_blinks;
    bool const forced = m_redraw == Redraw::Always || m_redraw_requested || had_input || !m_screenshots.empty();
    m_drew = forced || signature.digest != m_last_digest;
    // Only what some regions show changed (a scroll view's content, a caret's blink): what lies
    // outside them is as it was.
    std::optional<Rect> const changed
        = forced || m_frames_drawn == 0 ? std::nullopt : signature.changed_area(m_last_signature);
    m_times.draw = 0;
    if (m_drew) {
        m_redraw_requested = false;
        m_last_digest = signature.digest;
        m_last_signature = signature;
        ++m_frames_drawn;
        if (m_renderer) {
            auto const draw_began = std::chrono::steady_clock::now();
            if (changed)
                m_renderer->draw_area(scene, *changed);
            else
                m_renderer->draw(scene);
            m_times.draw = std::chrono::duration<double>(std::chrono::steady_clock::now() - draw_began).count();
        }
    }
    if (!m_screenshots.empty()) {
        auto shots = std::move(m_screenshots);
        m_screenshots.clear();
        for (auto& shot : shots) {
            std::string error = describe(CaptureError { CaptureError::Kind::NoRenderer, shot.file, {} });
            if (m_renderer) {
                auto captured = m_renderer->capture(shot.file);
                error = captured ? std::string() : describe(captured.error());
            }
            if (shot.done)
                shot.done(error);
        }
    }
    scene.scheduler().run_end_of_frame();
    scene.collect_garbage();
    if (after_frame)
        after_frame();
    load_pending_scene();
    m_times.work = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() - m_times.draw;
}

}
