// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/services/overlays/SpinnerDialog.h"
#include "platform/services/overlays/SpinnerOverlay.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::services {

// Spinners drawn by the app itself in its overlay. Several may be shown at once (two quick taps):
// the overlay shows the newest one still shown and goes when the last is dismissed.
class OverlaySpinnerDialog final : public SpinnerDialog, public engine::Tracked {
public:
    struct Entry {
        std::uint64_t id = 0;
        std::string title;
        std::string message;
        SpinnerTheme theme = SpinnerTheme::Dark;
    };

    void attach(SpinnerOverlay& overlay) { m_overlay = &overlay; }

    std::unique_ptr<Spinner> create(std::string title, std::string message, SpinnerTheme theme) override;

    // The spinners on the screen now, oldest first.
    std::vector<Entry> const& showing() const { return m_showing; }

    void show(Entry const&);
    void dismiss(std::uint64_t id);

private:
    void refresh();

    engine::Handle<SpinnerOverlay> m_overlay;
    std::vector<Entry> m_showing;
    std::uint64_t m_next_id = 1;
};

}
