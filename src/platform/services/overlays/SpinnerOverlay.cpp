// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/overlays/SpinnerOverlay.h"

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

#include <cmath>

namespace lumora::services {

namespace {

// Fills the overlay's card and labels in the colours of the chosen theme, then shows the object,
// while on_frame() keeps the mark pulsing. Parts whose handle is empty are skipped, so a scene may
// leave some out. Calling present() again while shown just replaces the content.
struct Look {
    engine::Color card;
    engine::Color text;
};

Look look(SpinnerTheme theme)
{
    if (theme == SpinnerTheme::Dark)
        return { { 34, 36, 46, 255 }, { 236, 238, 244, 255 } };
    return { { 244, 244, 248, 255 }, { 24, 24, 30, 255 } };
}

}

void SpinnerOverlay::present(std::string const& title_text, std::string const& message_text, SpinnerTheme theme)
{
    Look colours = look(theme);
    if (card)
        card->color = colours.card;
    if (title) {
        title->text = title_text;
        title->color = colours.text;
    }
    if (message) {
        message->text = message_text;
        message->color = colours.text;
    }
    object().show();
}

void SpinnerOverlay::close() { object().hide(); }

void SpinnerOverlay::on_frame()
{
    // A pulse of the mark's size stands in for turning, which the engine does not draw.
    if (auto* m = mark.get()) {
        double t = scene().time();
        // The sine runs from -1 to 1, so the scale swings between 0.5 and 1.0 and never reaches
        // zero.
        m->set_scale(static_cast<float>(0.75 + 0.25 * std::sin(t * 6.0)));
    }
}

}
