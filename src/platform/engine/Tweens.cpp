// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Tweens.h"

#include "platform/engine/Component.h"

#include <algorithm>

namespace lumora::engine {

void Tweens::start(Component& owner, float from, float to, double seconds, std::function<void(float)> on_update,
                   std::function<void()> on_done)
{
    Tween tween { Handle<Component>(&owner), &owner, from, to, m_now, std::max(0.0, seconds), std::move(on_update),
                  std::move(on_done) };
    if (tween.on_update)
        tween.on_update(from);
    m_tweens.push_back(std::move(tween));
}

void Tweens::cancel(Component const& owner)
{
    for (auto& t : m_tweens) {
        if (t.owner_key == &owner)
            t.finished = true;
    }
}

void Tweens::advance(double now)
{
    m_now = now;
    auto running = std::move(m_tweens);
    m_tweens.clear();
    for (auto& t : running) {
        if (t.finished || !t.owner)
            continue;
        // Frame times that add up to the length may fall short of it by a rounding error: the
        // same tolerance as the scheduler's waits, so a tween ends in the frame it is due.
        bool const ended = now - t.start + 1e-9 >= t.seconds;
        double const progress = ended ? 1.0 : (now - t.start) / t.seconds;
        float value = ended ? t.to : static_cast<float>(t.from + (t.to - t.from) * progress);
        if (t.on_update)
            t.on_update(value);
        if (ended) {
            if (t.on_done && t.owner)
                t.on_done();
            continue;
        }
        m_tweens.push_back(std::move(t));
    }
    // Tweens started from the callbacks were appended to m_tweens meanwhile and run from the next frame.
}

}
