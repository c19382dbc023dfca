// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora::engine {

// Where audio sources play: the desktop host's mixer, or a recording double in tests. Without one,
// audio sources are silent.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A clip once, on a free channel.
    virtual void play_once(std::string const& clip, float volume) = 0;
    // A looping clip for one source; starting again replaces what that source played.
    virtual void play_loop(int source, std::string const& clip, float volume) = 0;
    virtual void stop(int source) = 0;
    virtual void set_muted(int source, bool muted) = 0;
};

}
