// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::host {

// The sound one output device plays: clips in the output's own format (16-bit stereo samples),
// each at its volume, looping or once. `mix` fills a device buffer; a clip played once is dropped
// when it has played to its end. Not locked: the owner holds the device's lock around every use.
class SoundVoices {
public:
    using Clip = std::shared_ptr<std::vector<std::int16_t> const>;
    static constexpr int no_source = -1;

    struct Voice {
        Clip clip;
        std::size_t at = 0;     // the next sample to play
        int volume = 128;       // 0 to 128
        int source = no_source; // the looping source it plays for; no_source: once
    };

    void play_once(Clip clip, int volume);
    // Starts (or restarts) a source's loop; a volume of 0 keeps its place silently.
    void play_loop(int source, Clip clip, int volume);
    void set_volume(int source, int volume);
    void stop(int source);
    // The loops, taken out with their places (to go on in another device's voices).
    std::vector<Voice> take_loops();
    void add(Voice voice);

    bool empty() const { return m_voices.empty(); }
    bool plays(int source) const;
    bool has_loops() const;

    // Fills `samples` samples (both channels) at `out`: silence, and every voice mixed in with
    // saturation.
    void mix(std::int16_t* out, std::size_t samples);

private:
    std::vector<Voice> m_voices;
};

}
