// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace lumora::engine {

// An audio source: a clip to loop (play) or clips to play once, and a mute switch that silences
// both. It plays through the engine's AudioOutput service, if the host provides one.
class AudioSource final : public Component {
public:
    std::string_view class_name() const override { return "AudioSource"; }

    std::string clip;
    bool loop = false;
    float volume = 1;

    bool muted() const { return m_muted; }
    void set_muted(bool muted);
    void play();
    void play_once(std::string const& once_clip);
    void stop();

    void on_destroy() override;

private:
    int id() const;
    bool m_muted = false;
    bool m_playing = false;
};

}
