// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/MixerAudio.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumora::host {

namespace {

// Whether there is anything to play on: a sound server's socket or a sound card. Without one,
// asking SDL would only fill standard error with the sound library's complaints.
bool audio_device_present()
{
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
    for (auto const& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().starts_with("pcm"))
            return true;
    }
    return false;
}

}

MixerAudio::MixerAudio(std::filesystem::path sounds_folder) : m_folder(std::move(sounds_folder))
{
    if (!audio_device_present()) {
        log_line("Audio: no audio device, sounds are off");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_line(std::string("Audio: no audio device (") + SDL_GetError() + "), sounds are off");
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log_line(std::string("Audio: no audio device (") + Mix_GetError() + "), sounds are off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    m_open = true;
}

MixerAudio::~MixerAudio()
{
    if (!m_open)
        return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : m_chunks) {
        if (c)
            Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::volume_of(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

Mix_Chunk* MixerAudio::chunk(std::string const& clip)
{
    if (auto it = m_chunks.find(clip); it != m_chunks.end())
        return it->second;
    Mix_Chunk* loaded = nullptr;
    // A clip name is a file name inside the sounds folder, never a path out of it.
    if (!clip.empty() && clip.find('/') == std::string::npos && clip.find("..") == std::string::npos) {
        for (char const* ext : { "", ".ogg", ".wav", ".mp3" }) {
            auto path = m_folder / (clip + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec)) {
                loaded = Mix_LoadWAV(path.c_str());
                break;
            }
        }
    }
    if (!loaded)
        log_line("Audio: no sound clip '" + clip + "' in " + m_folder.string());
    m_chunks.emplace(clip, loaded);
    return loaded;
}

void MixerAudio::play_once(std::string const& clip, float volume)
{
    if (!m_open)
        return;
    if (Mix_Chunk* c = chunk(clip)) {
        int channel = Mix_PlayChannel(-1, c, 0);
        if (channel >= 0)
            Mix_Volume(channel, volume_of(volume));
    }
}

void MixerAudio::play_loop(int source, std::string const& clip, float volume)
{
    if (!m_open)
        return;
    stop(source);
    Mix_Chunk* c = chunk(clip);
    if (!c)
        return;
    Loop& loop = m_loops[source];
    loop.volume = volume;
    loop.channel = Mix_PlayChannel(-1, c, -1);
    if (loop.channel >= 0)
        Mix_Volume(loop.channel, loop.muted ? 0 : volume_of(volume));
}

void MixerAudio::stop(int source)
{
    if (!m_open)
        return;
    auto it = m_loops.find(source);
    if (it == m_loops.end() || it->second.channel < 0)
        return;
    Mix_HaltChannel(it->second.channel);
    it->second.channel = -1;
}

void MixerAudio::set_muted(int source, bool muted)
{
    if (!m_open)
        return;
    Loop& loop = m_loops[source];
    loop.muted = muted;
    if (loop.channel >= 0)
        Mix_Volume(loop.channel, muted ? 0 : volume_of(loop.volume));
}

}
