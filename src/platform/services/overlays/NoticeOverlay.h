// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/TextLabel.h"
#include "platform/services/overlays/NoticeAction.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lumora::services {

// The in-app notices: short messages over the scene, stacked, the newest nearest the bottom. The
// scene places the overlay on the object that holds the stack and gives it its card slots, each
// with a text and an action button. Each notice goes after a few seconds, or at once when its card
// is clicked; its action button runs the action and takes the notice away. More notices than
// slots push the oldest out.
class NoticeOverlay final : public engine::Component {
public:
    std::string_view class_name() const override { return "NoticeOverlay"; }

    static constexpr double shown_seconds = 5;

    struct Slot {
        engine::Handle<engine::Object> card;
        engine::Handle<engine::TextLabel> text;
        engine::Handle<engine::Button> action;
    };
    // Bottom first.
    std::vector<Slot> slots;
    // Each card is as tall as its text needs, never less than this; the cards stack upwards with
    // `gap` between them, from the bottom of the overlay's object.
    float min_card_height = 64;
    float gap = 8;
    // Room around the text inside a card, top and bottom together.
    float text_padding = 20;
    // Room the text leaves on its left, and on its right without and with an action button.
    float text_left = 22, text_right = 18, text_right_with_action = 152;

    void present(std::string const& message, NoticeAction action = {});
    // The notice in that slot goes (a click on its card).
    void dismiss(std::size_t slot);
    void run_action(std::size_t slot);
    void close();

    std::size_t shown_count() const { return m_notices.size(); }

private:
    struct Shown {
        std::uint64_t id = 0;
        std::string text;
        NoticeAction action;
    };

    void remove(std::uint64_t id);
    void refresh();
    float card_height(Slot const&, std::string const& text, bool with_action) const;
    static std::string call_name(std::uint64_t id) { return "CloseNotice" + std::to_string(id); }

    // Newest last.
    std::deque<Shown> m_notices;
    std::uint64_t m_next_id = 1;
};

}
