// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/AudioOutput.h"

#include <filesystem>
#include <map>
#include <string>

typedef struct Mix_Chunk Mix_Chunk;

namespace lumora::host {

// Plays the app's sound clips (files under assets/Sounds/, by name with or without extension)
// through SDL_mixer. Without an audio device (a server, Xvfb) it says so in one log line and stays
// silent; the app behaves the same either way.
class MixerAudio final : public engine::AudioOutput {
public:
    explicit MixerAudio(std::filesystem::path sounds_folder);
    ~MixerAudio() override;
    MixerAudio(MixerAudio const&) = delete;
    MixerAudio& operator=(MixerAudio const&) = delete;

    bool open() const { return m_open; }

    void play_once(std::string const& clip, float volume) override;
    void play_loop(int source, std::string const& clip, float volume) override;
    void stop(int source) override;
    void set_muted(int source, bool muted) override;

private:
    Mix_Chunk* chunk(std::string const& clip);
    static int volume_of(float volume);

    std::filesystem::path m_folder;
    bool m_open = false;
    std::map<std::string, Mix_Chunk*> m_chunks;
    struct Loop {
        int channel = -1;
        float volume = 1;
        bool muted = false;
    };
    std::map<int, Loop> m_loops;
};

}
