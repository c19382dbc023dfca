// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/FadeAway.h"

#include "platform/engine/Scene.h"

#include <cmath>

namespace lumora::scenes {

using namespace engine;

// The countdown starts with the scene; whether there is anything to fade is decided only when it
// runs out, in begin_fade().
void FadeAway::on_start()
{
    call_later("FadeAway", delay, [this] { begin_fade(); });
}

void FadeAway::begin_fade()
{
    Object* hint = target.get();
    if (!hint || !hint->shown())
        return;
    m_views.clear();
    m_labels.clear();
    // Records each part's starting alpha, because apply() scales from that value; scaling the
    // current colour would compound frame after frame.
    auto keep = [this](Object& o) {
        if (auto* view = o.get<ImageView>())
            m_views.push_back({ view, view->color.a });
        if (auto* text = o.get<TextLabel>())
            m_labels.push_back({ text, text->color.a });
    };
    keep(*hint);
    // Direct children only: deeper descendants keep their alpha until the target is hidden.
    for (Object* child : hint->children())
        keep(*child);
    scene().tweens().start(
        *this, 1, 0, seconds, [this](float opacity) { apply(opacity); },
        [this] {
            if (target)
                target->hide();
        });
}

void FadeAway::apply(float opacity)
{
    // At opacity 0.5 a recorded alpha of 200 becomes 100, so translucent parts keep their
    // proportions.
    auto scaled = [opacity](unsigned char alpha) { return static_cast<unsigned char>(std::lround(alpha * opacity)); };
    for (auto const& shade : m_views) {
        if (shade.part)
            shade.part->color.a = scaled(shade.alpha);
    }
    for (auto const& shade : m_labels) {
        if (shade.part)
            shade.part->color.a = scaled(shade.alpha);
    }
}

}
