// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/MixerAudio.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace lumora::host {

namespace {

// Whether there is anything to play on: a sound server's socket or a sound card. Without one,
// asking SDL would only fill standard error with the sound library's complaints.
bool audio_device_present()
{
    // A driver named in the environment is taken at its word, and SDL is left to try it.
    if (char const* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver)
        return true;
    std::error_code ec;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    if (std::getenv("PULSE_SERVER"))
        return true;
    // The folder can exist without a sound card, so only a PCM device entry counts. If it cannot
    // be read, the loop has no entries.
    for (auto const& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().starts_with("pcm"))
            return true;
    }
    return false;
}

}

namespace {

constexpr int output_rate = 44100;
constexpr int output_channels = 2;

}

MixerAudio::MixerAudio(std::filesystem::path sounds_folder, std::chrono::milliseconds prompt_quiet_before_close)
    : m_folder(std::move(sounds_folder))
    , m_linger(prompt_quiet_before_close)
{
    if (!audio_device_present()) {
        log_line("Audio: no audio device, sounds are off");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_line(std::string("Audio: no audio device (") + SDL_GetError() + "), sounds are off");
        return;
    }
    // A device that cannot be opened now means no sound at all; the prompt one opens again when
    // a sound asks for it.
    if (!m_prompt_out.open(prompt_buffer_frames)) {
        log_line(std::string("Audio: no audio device (") + SDL_GetError() + "), sounds are off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_prompt_quiet_at = std::chrono::steady_clock::now();
    m_open = true;
}

MixerAudio::~MixerAudio()
{
    if (!m_open)
        return;
    m_loops_out.close();
    m_prompt_out.close();
    for (auto& closing : m_closings)
        closing->thread.join();
    m_closings.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Output::open(int frames)
{
    if (m_id)
        return true;
    SDL_AudioSpec want {};
    want.freq = output_rate;
    want.format = AUDIO_S16SYS;
    want.channels = output_channels;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &Output::fill;
    want.userdata = this;
    SDL_AudioSpec got {};
    // No changes allowed: SDL converts to what the device takes, so the voices stay in one format.
    m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!m_id && !m_closings.empty()) {
        // A sound system of one device at a time may still be closing the other one.
        for (auto& closing : m_closings)
            closing->thread.join();
        m_closings.clear();
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    }
    if (!m_id)
        return false;
    m_frames = frames;
    SDL_PauseAudioDevice(m_id, 0);
    return true;
}

void MixerAudio::Output::close()
{
    if (!m_id)
        return;
    // Paused, the device's thread no longer calls `fill` once this returns.
    SDL_PauseAudioDevice(m_id, 1);
    m_voices = {};
    std::erase_if(m_closings, [](auto const& closing) {
        if (!closing->done.load(std::memory_order_acquire))
            return false;
        closing->thread.join();
        return true;
    });
    auto closing = std::make_unique<Closing>();
    Closing* c = closing.get();
    std::uint32_t const id = m_id;
    m_id = 0;
    try {
        c->thread = std::thread([c, id] {
            SDL_CloseAudioDevice(id);
            c->done.store(true, std::memory_order_release);
        });
        m_closings.push_back(std::move(closing));
    } catch (std::system_error const&) {
        SDL_CloseAudioDevice(id); // no thread to be had: here, then
    }
}

template<typename F>
void MixerAudio::Output::change(F&& change)
{
    if (m_id)
        SDL_LockAudioDevice(m_id);
    change(m_voices);
    if (m_id)
        SDL_UnlockAudioDevice(m_id);
}

void MixerAudio::Output::fill(void* self, std::uint8_t* stream, int bytes)
{
    auto* out = static_cast<Output*>(self);
    std::size_t const samples = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    std::int16_t buffer[4096];
    // The stream is not necessarily aligned for samples: mixed in pieces, copied in.
    for (std::size_t done = 0; done < samples;) {
        std::size_t const piece = std::min(samples - done, std::size(buffer));
        out->m_voices.mix(buffer, piece);
        std::memcpy(stream + done * sizeof(std::int16_t), buffer, piece * sizeof(std::int16_t));
        done += piece;
    }
}

int MixerAudio::volume_of(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * 128)); }

// The clip's samples in the output's format, loaded once.
SoundVoices::Clip MixerAudio::clip(std::string const& name)
{
    if (auto it = m_clips.find(name); it != m_clips.end())
        return it->second;
    SoundVoices::Clip loaded;
    // A clip name is a file name inside the sounds folder, never a path out of it.
    if (!name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        for (char const* ext : { "", ".wav" }) {
            auto path = m_folder / (name + ext);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec))
                continue;
            SDL_AudioSpec spec {};
            Uint8* bytes = nullptr;
            Uint32 length = 0;
            if (!SDL_LoadWAV(path.c_str(), &spec, &bytes, &length))
                break;
            SDL_AudioCVT cvt {};
            if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, output_channels,
                                  output_rate)
                >= 0) {
                std::vector<Uint8> work(static_cast<std::size_t>(length)
                                        * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
                std::memcpy(work.data(), bytes, length);
                cvt.buf = work.data();
                cvt.len = static_cast<int>(length);
                if (SDL_ConvertAudio(&cvt) == 0) {
                    // Whole frames only, so a loop never swaps its channels.
                    std::size_t const samples = static_cast<std::size_t>(cvt.len_cvt) / sizeof(std::int16_t)
                        / output_channels * output_channels;
                    std::vector<std::int16_t> pcm(samples);
                    std::memcpy(pcm.data(), work.data(), samples * sizeof(std::int16_t));
                    loaded = std::make_shared<std::vector<std::int16_t> const>(std::move(pcm));
                }
            }
            SDL_FreeWAV(bytes);
            break;
        }
    }
    if (!loaded)
        log_line("Audio: no sound clip '" + name + "' in " + m_folder.string());
    m_clips.emplace(name, loaded);
    return loaded;
}

void MixerAudio::play_once(std::string const& name, float volume)
{
    if (!m_open)
        return;
    SoundVoices::Clip c = clip(name);
    if (!c)
        return;
    Output* out = m_prompt_out.open(prompt_buffer_frames) ? &m_prompt_out : nullptr;
    if (!out && m_loops_out.is_open())
        out = &m_loops_out; // the sound system opens one device at a time: the click comes late
    if (!out)
        return;
    out->change([&](SoundVoices& v) { v.play_once(c, volume_of(volume)); });
    auto const length = std::chrono::microseconds(c->size() / output_channels * 1'000'000 / output_rate);
    m_prompt_quiet_at = std::max(m_prompt_quiet_at, std::chrono::steady_clock::now() + length);
}

void MixerAudio::play_loop(int source, std::string const& name, float volume)
{
    if (!m_open)
        return;
    stop(source);
    Loop& loop = m_loops[source];
    loop.clip = clip(name);
    loop.volume = volume;
    loop.playing = loop.clip != nullptr;
    place_loops();
}

void MixerAudio::stop(int source)
{
    if (!m_open)
        return;
    auto it = m_loops.find(source);
    if (it == m_loops.end() || !it->second.playing)
        return;
    it->second.playing = false;
    m_loops_out.change([source](SoundVoices& v) { v.stop(source); });
    m_prompt_out.change([source](SoundVoices& v) { v.stop(source); });
    place_loops();
}

void MixerAudio::set_muted(int source, bool muted)
{
    if (!m_open)
        return;
    Loop& loop = m_loops[source];
    if (loop.muted == muted)
        return;
    loop.muted = muted;
    place_loops();
}

void MixerAudio::place_loops()
{
    bool const any = std::any_of(m_loops.begin(), m_loops.end(), [](auto const& l) { return l.second.audible(); });
    if (!any) {
        m_loops_out.close();
        m_prompt_out.change([](SoundVoices& v) { v.take_loops(); });
        return;
    }
    Output* out = &m_loops_out;
    if (!m_loops_out.open(loop_buffer_frames)) {
        // One device at a time: the loops play on the prompt device until it closes.
        if (!m_prompt_out.open(prompt_buffer_frames))
            return;
        out = &m_prompt_out;
    } else {
        m_prompt_out.change([](SoundVoices& v) { v.take_loops(); });
    }
    out->change([this](SoundVoices& v) {
        for (auto const& [source, loop] : m_loops) {
            if (!loop.audible())
                v.stop(source);
            else if (v.plays(source))
                v.set_volume(source, volume_of(loop.volume));
            else
                v.play_loop(source, loop.clip, volume_of(loop.volume));
        }
    });
}

void MixerAudio::collect_waits(WaitSet& set)
{
    if (!m_prompt_out.is_open())
        return;
    auto const now = std::chrono::steady_clock::now();
    auto const close_at = m_prompt_quiet_at + m_linger;
    if (now < close_at) {
        set.at_most(std::chrono::ceil<std::chrono::milliseconds>(close_at - now));
        return;
    }
    bool had_loops = false;
    m_prompt_out.change([&had_loops](SoundVoices& v) { had_loops = v.has_loops(); });
    m_prompt_out.close();
    if (had_loops)
        place_loops(); // now the loops' device can open
}

}
