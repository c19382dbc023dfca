// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/AudioOutput.h"

#include <map>
#include <string>
#include <vector>

namespace lumora::testing {

// An audio output that plays nothing and remembers what it was asked: the clips played once, in
// order, and per source the looping clip and whether it is muted.
class RecordingAudio final : public engine::AudioOutput {
public:
    void play_once(std::string const& clip, float) override { clicks.push_back(clip); }
    void play_loop(int source, std::string const& clip, float) override { m_loops[source] = clip; }
    void stop(int source) override { m_loops.erase(source); }
    void set_muted(int source, bool muted) override { m_muted[source] = muted; }

    // The clips played once since the last clear.
    std::vector<std::string> clicks;

    bool looping(std::string const& clip) const
    {
        for (auto const& [source, playing] : m_loops) {
            if (playing == clip)
                return true;
        }
        return false;
    }
    // Whether the source that loops this clip is muted (false when none loops it).
    bool loop_muted(std::string const& clip) const
    {
        for (auto const& [source, playing] : m_loops) {
            if (playing == clip) {
                auto it = m_muted.find(source);
                return it != m_muted.end() && it->second;
            }
        }
        return false;
    }

private:
    std::map<int, std::string> m_loops;
    std::map<int, bool> m_muted;
};

}
