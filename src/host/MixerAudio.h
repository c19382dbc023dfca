// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "host/SoundVoices.h"
#include "platform/core/WaitSet.h"
#include "platform/engine/AudioOutput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lumora::host {

// Plays the app's sound clips (WAV files under assets/Sounds/, by name with or without extension).
// Without an audio device (a server, Xvfb) it says so in one log line and stays silent; the app
// behaves the same either way.
//
// An output device's thread wakes for every buffer it fills, whether or not anything sounds. So
// the sounds go to two devices, each open only while it has something to play:
//  - the loops (the ambient sound) to one with a long buffer, a few wake-ups a second; a loop's
//    start or its mute may come a buffer late, which no one hears as late;
//  - the sounds played once (a tap's click) to one with a short buffer, so they come at once; it
//    opens for the first of them and closes when none has sounded for `prompt_linger`.
// A sound system that opens one device at a time (SDL's dummy and disk outputs) gets the loops on
// the prompt device while it is open, and the clicks on the loops' device (late) while that one is.
class MixerAudio final : public engine::AudioOutput {
public:
    static constexpr int loop_buffer_frames = 16384;  // 0.37 s at 44.1 kHz
    static constexpr int prompt_buffer_frames = 1024; // 23 ms
    static constexpr std::chrono::milliseconds prompt_linger { 2000 };

    explicit MixerAudio(std::filesystem::path sounds_folder,
                        std::chrono::milliseconds prompt_quiet_before_close = prompt_linger);
    ~MixerAudio() override;
    MixerAudio(MixerAudio const&) = delete;
    MixerAudio& operator=(MixerAudio const&) = delete;

    // Whether there is sound at all.
    bool open() const { return m_open; }

    void play_once(std::string const& clip, float volume) override;
    void play_loop(int source, std::string const& clip, float volume) override;
    void stop(int source) override;
    void set_muted(int source, bool muted) override;

    // For the host's wait: closes the prompt device once it has been quiet long enough, or says
    // how long the wait may last before it must be looked at again.
    void collect_waits(WaitSet& set);

    // The devices open now, by their buffer's length in frames (0: closed).
    struct Devices {
        int loops = 0;
        int prompt = 0;
    };
    Devices devices() const { return { m_loops_out.frames(), m_prompt_out.frames() }; }

private:
    // Closing a device waits for its thread, which may be waiting for the sound system for up to
    // a buffer: it is done on a thread of its own, once the device is paused (its voices are then
    // no longer read). The destructor waits for every closing.
    struct Closing {
        std::atomic<bool> done { false };
        std::thread thread;
    };
    using Closings = std::vector<std::unique_ptr<Closing>>;

    class Output {
    public:
        explicit Output(Closings& closings) : m_closings(closings) { }
        ~Output() { close(); }
        bool open(int frames);
        void close();
        bool is_open() const { return m_id != 0; }
        int frames() const { return m_id ? m_frames : 0; }
        // Runs `change` on the voices with the device's thread kept out.
        template<typename F>
        void change(F&& change);

    private:
        static void fill(void* self, std::uint8_t* stream, int bytes);
        Closings& m_closings;
        std::uint32_t m_id = 0;
        int m_frames = 0;
        SoundVoices m_voices;
    };

    SoundVoices::Clip clip(std::string const& name);
    static int volume_of(float volume);
    // Puts every audible loop on the loops' device (or the prompt one), and closes the loops'
    // device when none is audible.
    void place_loops();

    std::filesystem::path m_folder;
    bool m_open = false;
    std::map<std::string, SoundVoices::Clip> m_clips;
    struct Loop {
        SoundVoices::Clip clip;
        float volume = 1;
        bool muted = false;
        bool playing = false;
        bool audible() const { return playing && !muted && clip && volume > 0; }
    };
    std::map<int, Loop> m_loops;
    Closings m_closings;
    Output m_loops_out { m_closings };
    Output m_prompt_out { m_closings };
    std::chrono::milliseconds m_linger;
    std::chrono::steady_clock::time_point m_prompt_quiet_at;
};

}
