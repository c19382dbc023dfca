// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The sound output: what the voices mix, and which devices are open when (each one's thread
// wakes for every buffer, so a device open without a reason costs the idle app its sleep).
#include "host/MixerAudio.h"
#include "host/SoundVoices.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace lumora::host {
namespace {

using Samples = std::vector<std::int16_t>;

SoundVoices::Clip clip_of(Samples samples) { return std::make_shared<Samples const>(std::move(samples)); }

Samples mixed(SoundVoices& voices, std::size_t samples)
{
    Samples out(samples, 77);
    voices.mix(out.data(), out.size());
    return out;
}

TEST(SoundVoices, MixesOnceLoopsVolumesAndLimits)
{
    struct Case {
        char const* what;
        std::function<void(SoundVoices&)> play;
        std::vector<Samples> buffers; // what consecutive buffers of their size hold
        bool empty_after;
    };
    std::vector<Case> const cases = {
        { "nothing: silence", [](SoundVoices&) {}, { { 0, 0, 0, 0 } }, true },
        { "once: plays to its end, then is gone",
          [](SoundVoices& v) {
              v.play_once(clip_of({ 1, 2, 3 }), 128);
          },
          { { 1, 2 }, { 3, 0 }, { 0, 0 } },
          true },
        { "a loop starts again at its end",
          [](SoundVoices& v) {
              v.play_loop(4, clip_of({ 1, 2, 3 }), 128);
          },
          { { 1, 2, 3, 1 }, { 2, 3, 1, 2 } },
          false },
        { "half volume",
          [](SoundVoices& v) {
              v.play_once(clip_of({ 100, -100 }), 64);
          },
          { { 50, -50, 0 } },
          true },
        { "two voices add up, limited to the sample's range",
          [](SoundVoices& v) {
              v.play_once(clip_of({ 30000, -30000, 5 }), 128);
              v.play_loop(1, clip_of({ 10000, -10000, 5 }), 128);
          },
          { { 32767, -32768, 10, 10000 } },
          false },
        { "a silent loop keeps its place in time",
          [](SoundVoices& v) {
              v.play_loop(2, clip_of({ 1, 2, 3, 4, 5 }), 0);
              Samples out(2);
              v.mix(out.data(), out.size());
              v.set_volume(2, 128);
          },
          { { 3, 4, 5 } },
          false },
        { "a source's loop played again starts over, alone",
          [](SoundVoices& v) {
              v.play_loop(3, clip_of({ 9, 9 }), 128);
              v.play_loop(3, clip_of({ 1, 2 }), 128);
          },
          { { 1, 2, 1 } },
          false },
        { "a stopped loop is silent",
          [](SoundVoices& v) {
              v.play_loop(3, clip_of({ 9, 9 }), 128);
              v.stop(3);
          },
          { { 0, 0 } },
          true },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SoundVoices voices;
        c.play(voices);
        for (Samples const& expected : c.buffers)
            EXPECT_EQ(mixed(voices, expected.size()), expected);
        EXPECT_EQ(voices.empty(), c.empty_after);
    }
}

TEST(SoundVoices, LoopsMoveToAnotherDeviceWithTheirPlace)
{
    SoundVoices from;
    from.play_loop(1, clip_of({ 1, 2, 3, 4 }), 128);
    from.play_once(clip_of({ 50, 50, 50, 50, 50 }), 128);
    mixed(from, 2);
    SoundVoices to;
    for (auto& voice : from.take_loops())
        to.add(std::move(voice));
    EXPECT_FALSE(from.has_loops());
    EXPECT_EQ(mixed(from, 3), (Samples { 50, 50, 50 }));
    EXPECT_EQ(mixed(to, 3), (Samples { 3, 4, 1 }));
}

// A 16-bit stereo WAV file of the given samples at 44.1 kHz.
void write_wav(std::filesystem::path const& path, Samples const& samples)
{
    auto le = [](std::ofstream& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    std::uint32_t const data = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    le(out, 36 + data, 4);
    out << "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2); // PCM
    le(out, 2, 2);
    le(out, 44100, 4);
    le(out, 44100 * 4, 4);
    le(out, 4, 2);
    le(out, 16, 2);
    out << "data";
    le(out, data, 4);
    for (std::int16_t s : samples)
        le(out, static_cast<std::uint16_t>(s), 2);
}

// One of SDL's outputs that need no sound system: "disk" writes to a file at the pace of a real
// device and opens several devices at once, as a sound server does; "dummy" opens one at a time.
class SoundDriver {
public:
    SoundDriver(char const* driver, std::filesystem::path const& file)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~SoundDriver()
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

Samples read_samples(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(MixerAudio, KeepsOpenOnlyTheDeviceThatHasSomethingToPlay)
{
    using Open = std::pair<int, int>; // the loops' device's buffer, the prompt one's (0: closed)
    Open const none { 0, 0 };
    Open const loops { MixerAudio::loop_buffer_frames, 0 };
    Open const prompt { 0, MixerAudio::prompt_buffer_frames };
    Open const both { MixerAudio::loop_buffer_frames, MixerAudio::prompt_buffer_frames };
    enum Step { Start, Loop, Quiet, Mute, Unmute, Click, Stop };
    struct Driver {
        char const* name;
        std::vector<std::pair<Step, Open>> steps;
    };
    std::vector<Driver> const drivers = {
        { "disk",
          { { Start, prompt },
            { Loop, both },
            { Quiet, loops },
            { Mute, none },
            { Unmute, loops },
            { Click, both },
            { Quiet, loops },
            { Stop, none },
            { Click, prompt },
            { Quiet, none } } },
        // One at a time: the loop waits on the prompt device until it closes, then a click plays
        // on the loop's (late, but nobody listens to this output).
        { "dummy",
          { { Start, prompt },
            { Loop, prompt },
            { Quiet, loops },
            { Mute, none },
            { Unmute, loops },
            { Click, loops },
            { Quiet, loops },
            { Stop, none },
            { Click, prompt },
            { Quiet, none } } },
    };
    for (Driver const& driver : drivers) {
        SCOPED_TRACE(driver.name);
        lumora::testing::TempDir dir;
        write_wav(dir / "Loop.wav", Samples(4410 * 2, 1234));
        write_wav(dir / "Click.wav", Samples(441 * 2, 999));
        SoundDriver output(driver.name, dir / "out.raw");
        MixerAudio audio(dir.path(), std::chrono::milliseconds(30));
        ASSERT_TRUE(audio.open());
        for (auto const& [step, open] : driver.steps) {
            SCOPED_TRACE(step);
            switch (step) {
            case Start: break;
            case Loop: audio.play_loop(1, "Loop", 1); break;
            case Quiet: {
                // Until then the host's wait is bounded, so that the closing comes on time.
                WaitSet before;
                audio.collect_waits(before);
                EXPECT_EQ(before.within.has_value(), audio.devices().prompt != 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                WaitSet after;
                audio.collect_waits(after);
                EXPECT_FALSE(after.within.has_value());
                break;
            }
            case Mute: audio.set_muted(1, true); break;
            case Unmute: audio.set_muted(1, false); break;
            case Click: audio.play_once("Click", 1); break;
            case Stop: audio.stop(1); break;
            }
            EXPECT_EQ(Open(audio.devices().loops, audio.devices().prompt), open);
            if (step == Unmute && driver.name == std::string("disk")) {
                // What the loop's device writes is the loop's sound.
                std::this_thread::sleep_for(std::chrono::milliseconds(900));
                Samples written = read_samples(dir / "out.raw");
                EXPECT_NE(std::find(written.begin(), written.end(), 1234), written.end());
            }
        }
    }
}

}
}
