#include "platform/engine/Engine.h"

#include "platform/core/Verify.h"
#include "platform/engine/Animator.h"


namespace lumora::engine {

Engine::Engine() = default;

Engine::~Engine()
{
    m_scene.reset();
}

std::string const& Engine::active_scene_name() const { return m_loader.m_active; }

void Engine::set_orientation(Orientation orientation)
{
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
    m_loader.m_pending.reset();
    auto it = m_loader.m_builders.find(name);
    LUMORA_VERIFY(it != m_loader.m_builders.end(), "SceneLoader::load of a scene that was never registered: register_scene() it first");
    // Everything of the old scene goes before the new one is built.
    m_input.reset();
    m_scene.reset();
    m_loader.m_active = name;
    m_scene = std::make_unique<Scene>(*this, name);
    m_scene->scheduler().set_clock(m_time, m_frame);
    m_scene->tweens().set_now(m_time);
    it->second(*m_scene);
    m_scene->update_layout();
    m_scene->finish_build();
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
    for (Object* o : m_scene->objects()) {
        if (!o->active())
            continue;
        for (Component* c : o->components()) {
            if (auto* animator = dynamic_cast<Animator*>(c))
                animator->advance(m_time);
        }
    }
    m_scene->tweens().advance(m_time);
}

void Engine::step(double seconds)
{
    if (!m_scene)
        return;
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
    m_input.dispatch(scene);
    scene.run_frame_callbacks();
    scene.scheduler().run_due();
    run_animators();
    scene.update_layout();
    if (m_renderer)
        m_renderer->draw(scene);
    if (!m_screenshots.empty()) {
        auto shots = std::move(m_screenshots);
        m_screenshots.clear();
        for (auto& shot : shots) {
            std::string error = "no renderer yet";
            bool ok = m_renderer && m_renderer->capture(shot.file, error);
            if (shot.done)
                shot.done(ok ? std::string() : error);
        }
    }
    scene.scheduler().run_end_of_frame();
    scene.collect_garbage();
    if (after_frame)
        after_frame();
    load_pending_scene();
}

}
