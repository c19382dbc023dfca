// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/SoundVoices.h"

#include <algorithm>
#include <limits>

namespace lumora::host {

// Keeps a list of voices and adds them into a device buffer on mix(). The play calls ignore a null
// or empty clip, and mix() relies on that, since it dereferences the clip and wraps loops by its
// size; a voice given to add() must meet the same rule. Loops moved to another device keep their
// position.
void SoundVoices::play_once(Clip clip, int volume)
{
    if (clip && !clip->empty())
        m_voices.push_back({ std::move(clip), 0, volume, no_source });
}

void SoundVoices::play_loop(int source, Clip clip, int volume)
{
    // Comes before the clip is looked at, so a null or empty clip still ends the source's old
    // loop.
    stop(source);
    if (clip && !clip->empty())
        m_voices.push_back({ std::move(clip), 0, volume, source });
}

void SoundVoices::set_volume(int source, int volume)
{
    for (Voice& v : m_voices) {
        if (v.source == source)
            v.volume = volume;
    }
}

void SoundVoices::stop(int source)
{
    std::erase_if(m_voices, [source](Voice const& v) { return v.source == source; });
}

std::vector<SoundVoices::Voice> SoundVoices::take_loops()
{
    std::vector<Voice> loops;
    for (Voice& v : m_voices) {
        if (v.source != no_source)
            loops.push_back(std::move(v));
    }
    // Moving a voice out left its clip null, which tells the taken loops from the voices played
    // once.
    std::erase_if(m_voices, [](Voice const& v) { return !v.clip; });
    return loops;
}

void SoundVoices::add(Voice voice) { m_voices.push_back(std::move(voice)); }

bool SoundVoices::plays(int source) const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [source](Voice const& v) { return v.source == source; });
}

bool SoundVoices::has_loops() const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [](Voice const& v) { return v.source != no_source; });
}

void SoundVoices::mix(std::int16_t* out, std::size_t samples)
{
    std::fill(out, out + samples, std::int16_t(0));
    for (Voice& v : m_voices) {
        // At 900 of 1000 samples, a request for 512 moves a silent loop to 1412 % 1000 = 412. A
        // silent voice played once takes the full path below, so it still reaches its end.
        if (v.volume <= 0 && v.source != no_source) {
            // A silent loop keeps its place in time.
            v.at = (v.at + samples) % v.clip->size();
            continue;
        }
        std::vector<std::int16_t> const& clip = *v.clip;
        for (std::size_t i = 0; i < samples; ++i) {
            if (v.at >= clip.size()) {
                if (v.source == no_source)
                    break;
                v.at = 0;
            }
            // Volume 128 keeps a sample as it is, 64 halves it. The sum is clamped after each
            // voice: 30000 + 10000 becomes 32767 before the next is added.
            int const mixed = out[i] + clip[v.at++] * v.volume / 128;
            out[i] = static_cast<std::int16_t>(std::clamp<int>(mixed, std::numeric_limits<std::int16_t>::min(),
                                                               std::numeric_limits<std::int16_t>::max()));
        }
    }
    std::erase_if(m_voices, [](Voice const& v) { return v.source == no_source && v.at >= v.clip->size(); });
}

}
