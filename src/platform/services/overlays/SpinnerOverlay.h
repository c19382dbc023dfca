// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/TextLabel.h"
#include "platform/services/overlays/SpinnerTheme.h"

#include <string>

namespace lumora::services {

// The in-app progress spinner: a full-screen scrim over everything that swallows taps while it is
// shown, and a card with the title, the message and a turning mark. The scene places it on the
// object it shows and hides; OverlaySpinnerDialog drives it.
class SpinnerOverlay final : public engine::Component {
public:
    std::string_view class_name() const override { return "SpinnerOverlay"; }

    engine::Handle<engine::ImageView> card;
    engine::Handle<engine::TextLabel> title;
    engine::Handle<engine::TextLabel> message;
    engine::Handle<engine::Object> mark; // turned a little every frame while shown

    void present(std::string const& title_text, std::string const& message_text, SpinnerTheme theme);
    void close();

    void on_frame() override;
};

}
