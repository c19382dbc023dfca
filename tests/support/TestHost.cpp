// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/TestHost.h"

#include "platform/core/Log.h"

#include <chrono>

namespace lumora::engine {

// Drives the engine by explicit steps: input helpers hand over their events and then run frames so
// that the engine can act on them. Lookups by path go through scene(), which throws until a scene
// is loaded. The log is one shared instance, and constructing a host empties it, so lines gathered
// before that are gone.
TestHost::TestHost(Engine& engine, double frame_seconds) : m_engine(&engine), m_frame_seconds(frame_seconds)
{
    Log::instance().set_echo(false);
    Log::instance().clear();
}

Scene& TestHost::scene()
{
    if (!m_engine->scene())
        throw std::logic_error("TestHost: no scene loaded yet (call start first)");
    return *m_engine->scene();
}

void TestHost::frame() { m_engine->step(m_frame_seconds); }

void TestHost::frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

void TestHost::advance(double seconds)
{
    double target = m_engine->time() + seconds;
    // The tolerance keeps rounding in the summed steps from costing one more, almost empty frame.
    // With 1/60 s frames, advance(0.04) takes two full steps and a last one of about 0.0067 s.
    while (m_engine->time() + 1e-9 < target) {
        double step = std::min(m_frame_seconds, target - m_engine->time());
        m_engine->step(step);
    }
}

bool TestHost::run_until(std::function<bool()> const& done, double real_seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(real_seconds);
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // frame, and one met by the last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        m_engine->wait_for_io(std::chrono::milliseconds(2));
        frame();
    }
    return true;
}

Object& TestHost::object(std::string_view path)
{
    auto found = resolve_object(scene(), path);
    if (!found)
        throw std::runtime_error(describe(found.error()));
    return **found;
}

void TestHost::tap(std::string_view path) { tap(object(path)); }

void TestHost::tap(Object const& target)
{
    post_tap(*m_engine, target);
    frame();
}

void TestHost::tap_at_window(Vec2 window)
{
    Vec2 p = window_to_screen(*m_engine, window);
    // Press and release both go in before the single frame.
    m_engine->input().pointer_down(p);
    m_engine->input().pointer_up(p);
    frame();
}

void TestHost::drag(std::string_view path, float window_dx, float window_dy, double seconds)
{
    DragMotion motion(*m_engine, object(path).visible_rect().center(), { window_dx, window_dy }, seconds);
    // Each update() that leaves the motion unfinished is followed by a frame; the extra frame
    // after the loop follows the update() that reported the end.
    while (!motion.update())
        frame();
    frame();
}

void TestHost::drag_at_window(Vec2 window, float window_dx, float window_dy, double seconds)
{
    DragMotion motion(*m_engine, window_to_screen(*m_engine, window), { window_dx, window_dy }, seconds);
    while (!motion.update())
        frame();
    frame();
}

void TestHost::key(Key k)
{
    m_engine->input().key_down(k);
    m_engine->input().key_up(k);
    frame();
}

void TestHost::type(std::string const& text)
{
    m_engine->input().text(text);
    frame();
}

std::vector<std::string> const& TestHost::log() const { return Log::instance().lines(); }
bool TestHost::logged(std::string_view fragment) const { return Log::instance().contains(fragment); }
void TestHost::clear_log() { Log::instance().clear(); }

std::string TestHost::run_script(std::string_view script, double real_seconds)
{
    auto commands = ScriptDriver::parse(script);
    if (!commands)
        return ScriptDriver::describe(commands.error());
    ScriptDriver driver(*m_engine, std::move(*commands));
    // The hook set below refers to the local driver, so the earlier one must be put back before
    // this method returns. Until then it replaces that hook, which does not run during the script.
    auto previous = m_engine->after_frame;
    m_engine->after_frame = [&] { driver.update(); };
    bool finished = run_until([&] { return driver.finished(); }, real_seconds);
    m_engine->after_frame = previous;
    if (!finished)
        return "script did not finish in time";
    return driver.error();
}

}
