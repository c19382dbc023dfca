// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Animator.h"

#include "platform/core/Verify.h"
#include "platform/engine/Scene.h"

#include <algorithm>

namespace lumora::engine {

// Keeps states by name, so adding a name again replaces its length and pose. play() records the
// start time that advance() measures from, and an ended state stays put until the next play().
void Animator::add_state(std::string name, double length, Pose pose)
{
    m_states[std::move(name)] = State { length, std::move(pose) };
}

void Animator::play(std::string const& name)
{
    LUMORA_VERIFY(m_states.contains(name), "Animator::play of a state that was never added: add_state() it first");
    m_state = name;
    m_now = scene().time();
    m_started = m_now;
    m_ended = false;
    if (auto const& pose = m_states[name].pose)
        pose(0);
}

void Animator::advance(double now)
{
    m_now = now;
    if (m_ended || m_state.empty())
        return;
    State const& state = m_states[m_state];
    // The scheduler's tolerance: frame times that add up to the length end the state on time.
    bool const ended = now - m_started + 1e-9 >= state.length;
    // A zero length counts as ended on the first advance, so it never divides. Started at 2.0 with
    // length 0.5, a frame at 2.2 gives 0.4.
    double const progress = ended ? 1.0 : (now - m_started) / state.length;
    if (state.pose)
        state.pose(static_cast<float>(progress));
    if (ended) {
        m_ended = true;
        // The hook may call play(), which changes m_state and clears m_ended; hence the copy, and
        // the flag set beforehand.
        std::string ended = m_state;
        if (m_state_end)
            m_state_end(ended);
    }
}

}
