// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/AudioSource.h"

#include "platform/engine/AudioOutput.h"
#include "platform/engine/Engine.h"

#include <cstdint>

namespace lumora::engine {

// Forwards a source's loop and mute to the AudioOutput service, looked up on each call and skipped
// when there is none. The id is the low 31 bits of the component's address, so it is not negative.
int AudioSource::id() const { return static_cast<int>(reinterpret_cast<std::uintptr_t>(this) & 0x7fffffff); }

void AudioSource::set_muted(bool muted)
{
    m_muted = muted;
    if (auto* out = engine().find_service<AudioOutput>())
        out->set_muted(id(), muted);
}

void AudioSource::play()
{
    m_playing = true;
    if (auto* out = engine().find_service<AudioOutput>()) {
        out->play_loop(id(), clip, volume);
        // A mute set before the loop started is sent again here.
        out->set_muted(id(), m_muted);
    }
}

void AudioSource::play_once(std::string const& once_clip)
{
    // One-shots carry no source id, so the mute has to be applied before they start.
    if (m_muted)
        return;
    if (auto* out = engine().find_service<AudioOutput>())
        out->play_once(once_clip, volume);
}

void AudioSource::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (auto* out = engine().find_service<AudioOutput>())
        out->stop(id());
}

void AudioSource::on_destroy() { stop(); }

}
