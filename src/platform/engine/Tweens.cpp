#include "platform/engine/Tweens.h"

#include "platform/engine/Component.h"

#include <algorithm>

namespace lumora::engine {

void Tweens::start(Component& owner, float from, float to, double seconds, std::function<void(float)> on_update,
                   std::function<void()> on_done)
{
    Tween tween { Handle<Component>(&owner), &owner, from, to, m_now, std::max(0.0, seconds), std::move(on_update), std::move(on_done) };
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
        double progress = t.seconds > 0 ? std::min(1.0, (now - t.start) / t.seconds) : 1.0;
        float value = progress >= 1.0 ? t.to : static_cast<float>(t.from + (t.to - t.from) * progress);
        if (t.on_update)
            t.on_update(value);
        if (progress >= 1.0) {
            if (t.on_done && t.owner)
                t.on_done();
            continue;
        }
        m_tweens.push_back(std::move(t));
    }
    // Tweens started from the callbacks were appended to m_tweens meanwhile and run from the next frame.
}

}
