// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/Program.h"

#include "usecases/AppPlatform.h"
#include "host/DesktopHost.h"
#include "commands/CommandLine.h"
#include "host/FrameStats.h"
#include "host/MixerAudio.h"
#include "host/SdlClipboard.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/AppFocus.h"
#include "platform/services/DesktopDisplay.h"

#include <SDL2/SDL_video.h>
#include "platform/engine/AudioOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScriptDriver.h"
#include "platform/engine/TreeDump.h"
#include "platform/store/Files.h"
#include "platform/store/Resources.h"
#include "protocol/Layout.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

namespace lumora::host {

namespace {

// A script is some thousand lines of commands.
constexpr std::uint64_t max_script_bytes = std::uint64_t { 16 } << 20;

constexpr int exit_host_failed = 1;
constexpr int exit_bad_settings = 2;
constexpr int exit_script_failed = 3;

bool is_main_scene(std::string const& name) { return protocol::main_scene_layout(name).has_value(); }

RendererLook look_from_theme()
{
    RendererLook look;
    look.clear = scenes::theme::background;
    look.field_text = scenes::theme::text;
    look.field_placeholder = scenes::theme::text_muted;
    look.caret = scenes::theme::accent;
    return look;
}

// What the run options ask of each frame, after the engine's own work and the drawing, before
// the frame is shown: the script's next steps, the tree dump, the timed quit and the last
// frame's screenshot.
class RunControl {
public:
    RunControl(engine::Engine& engine, Settings const& settings, SdlRenderer& renderer)
        : m_engine(&engine)
        , m_settings(&settings)
        , m_renderer(&renderer)
        , m_started(std::chrono::steady_clock::now())
    {
    }

    void play(std::vector<engine::ScriptDriver::Command> commands) { m_script.emplace(*m_engine, std::move(commands)); }

    // When the loop must run again for this (in the engine's time): an idle app waits for nothing
    // else, so the end that --quit-after sets is one of them.
    double next_due() const
    {
        if (m_settings->dump_tree && !m_dumped)
            return m_engine->time();
        double due = std::numeric_limits<double>::infinity();
        if (m_script && !m_script->finished())
            due = m_script->next_due();
        if (m_settings->quit_after >= 0)
            due = std::min(due, m_engine->time() + std::max(0.0, m_settings->quit_after - seconds_run()));
        return due;
    }

    void after_frame()
    {
        if (m_script && !m_script->finished()) {
            m_script->update();
            // A failed run ends the app; the reason is reported on the way out.
            if (m_script->failed())
                m_engine->quit();
        }
        if (m_settings->dump_tree && !m_dumped && m_engine->scene() && is_main_scene(m_engine->active_scene_name())) {
            std::fputs(engine::dump_tree(*m_engine->scene()).c_str(), stdout);
            std::fflush(stdout);
            m_dumped = true;
            m_engine->quit();
        }
        if (m_settings->quit_after >= 0 && seconds_run() >= m_settings->quit_after)
            m_engine->quit();
        // The frame just drawn is the last one: it is still unpresented, so it reads back whole.
        if (m_engine->quit_requested())
            take_final_screenshot();
    }

    void take_final_screenshot()
    {
        if (m_settings->screenshot.empty() || m_shot_taken)
            return;
        m_shot_taken = true;
        // A frame that showed nothing new was not drawn: the picture is drawn again to be read.
        if (!m_engine->drew_last_frame() && m_engine->scene())
            m_renderer->draw(*m_engine->scene());
        if (auto captured = m_renderer->capture(m_settings->screenshot); !captured) {
            std::cerr << "lumora: screenshot " << m_settings->screenshot << ": " << describe(captured.error()) << "\n";
            m_shot_failed = true;
        }
    }

    int exit_status() const
    {
        if (m_script && m_script->failed()) {
            std::cerr << "lumora: " << m_script->error() << "\n";
            return exit_script_failed;
        }
        return m_shot_failed ? exit_host_failed : 0;
    }

private:
    double seconds_run() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    }

    engine::Engine* m_engine;
    Settings const* m_settings;
    SdlRenderer* m_renderer;
    std::chrono::steady_clock::time_point m_started;
    std::optional<engine::ScriptDriver> m_script;
    bool m_dumped = false;
    bool m_shot_taken = false;
    bool m_shot_failed = false;
};

bool display_named()
{
    auto set = [](char const* name) {
        char const* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}

// The app with its window, once the command line has asked for it.
int run_app(Settings const& settings)
{
    if (!settings.log_file.empty() && !Log::instance().open_file(settings.log_file)) {
        std::cerr << "lumora: cannot write the log file " << settings.log_file << "\n";
        return exit_bad_settings;
    }
    if (auto level = log_level_named(settings.log_level))
        Log::instance().set_echo_level(*level);
    // The tree goes to standard output alone (log lines still reach a log file).
    if (settings.dump_tree)
        Log::instance().set_echo(false);

    std::optional<std::vector<engine::ScriptDriver::Command>> script;
    if (!settings.script.empty()) {
        auto text = store::read_file(settings.script, max_script_bytes);
        if (!text) {
            std::cerr << "lumora: cannot read the script " << settings.script << ": " << store::to_string(text.error())
                      << "\n";
            return exit_script_failed;
        }
        auto commands = engine::ScriptDriver::parse(*text);
        if (!commands) {
            std::cerr << "lumora: " << settings.script << ": " << engine::ScriptDriver::describe(commands.error())
                      << "\n";
            return exit_script_failed;
        }
        script = std::move(*commands);
    }

    // The tree needs no window: without a display it is built by the software renderer.
    bool headless = settings.headless || (settings.dump_tree && !display_named());
    if (!headless && !display_named()) {
        std::cerr
            << "lumora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
               "run it under a virtual one with `xvfb-run -a build/lumora ...`, or without a window with --headless\n";
        return exit_host_failed;
    }

    // What the scene uses outlives the engine, so the scene goes first: the platform (every request
    // its routines hold), the sound output (its sound sources stop their channels as they go,
    // which needs the mixer still open) and the focus.
    AppPlatform platform(settings);
    SdlClipboard clipboard;
    std::optional<MixerAudio> audio;
    if (settings.sound)
        audio.emplace(platform.resources().folder() / "Sounds");
    engine::AppFocus focus;
    engine::Engine engine;
    platform.install(engine);
    engine.provide<services::Clipboard>(clipboard);
    if (audio) {
        engine.provide<engine::AudioOutput>(*audio);
        engine.add_wait_source([&audio](WaitSet& set) { audio->collect_waits(set); });
    }
    engine.provide<engine::AppFocus>(focus);
    scenes::register_scenes(engine);
    if (!engine.scenes().has(settings.first_scene)) {
        std::cerr << "lumora: no scene named '" << settings.first_scene << "' (Start, Menu or Yatay)\n";
        return exit_bad_settings;
    }

    // The window is made in the shape of the first layout, so it never shows in the other first.
    if (settings.first_scene == "Yatay")
        engine.set_orientation(engine::Orientation::LandscapeLeft);
    DesktopHost host(engine);
    HostOptions options;
    options.headless = headless;
    // 128 px: a 256 px icon is more than one X request can carry without the big-requests extension.
    options.icon = platform.resources().folder() / "Icons" / "lumora-128.png";
    if (auto opened = host.open(options); !opened) {
        std::cerr << "lumora: cannot start the " << (headless ? "headless renderer" : "window") << " ("
                  << host_error_name(opened.error()) << "); see the log above";
        if (opened.error() == HostError::NoVideo)
            std::cerr << "; without a display, run it under `xvfb-run -a` or with --headless";
        std::cerr << "\n";
        return exit_host_failed;
    }
    host.renderer()->look = look_from_theme();
    host.on_focus_change = [&focus](bool focused) { focus.set_focused(focused); };

    engine.set_redraw(settings.redraw == "always" ? engine::Redraw::Always : engine::Redraw::WhenChanged);
    FrameStats stats;
    if (!settings.frame_stats.empty()) {
        if (!stats.open(settings.frame_stats)) {
            std::cerr << "lumora: cannot write the frame statistics to " << settings.frame_stats << "\n";
            return exit_bad_settings;
        }
        host.on_frame_done = [&] {
            auto const& t = engine.last_frame_times();
            stats.record(engine.time(), t.work, t.draw, host.last_present_seconds(), engine.drew_last_frame());
        };
    }

    RunControl control(engine, settings, *host.renderer());
    if (script)
        control.play(std::move(*script));
    engine.after_frame = [&control] { control.after_frame(); };
    engine.after_frame_due = [&control] { return control.next_due(); };

    engine.start(settings.first_scene);
    host.run();
    control.take_final_screenshot();
    engine.after_frame = nullptr;
    engine.after_frame_due = nullptr;
    host.on_frame_done = nullptr;
    stats.close();
    return control.exit_status();
}

int run_program(int argc, char** argv)
{
    // A file-size limit (ulimit -f) must fail the write with EFBIG, which every writer reports,
    // instead of ending the app halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    return commands::run_command_line(argc, argv, run_app);
}

}
