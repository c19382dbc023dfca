// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/RichTextLabel.h"
#include "platform/engine/TextLabel.h"

#include <cstdint>
#include <string>

namespace lumora {

class GameManager;
class Yonetici;

// A keyword chip: a tappable keyword label. A tap searches the label's keyword. The viewer's three
// keyword buttons carry chips 1, 2 and 3, whose labels are the detail panel's keyword labels.
class KeyClikt final : public engine::Component {
public:
    std::string_view class_name() const override { return "KeyClikt"; }

    // The chip's label: a plain label, or else a rich one.
    engine::Handle<engine::TextLabel> KeyText;
    engine::Handle<engine::RichTextLabel> textTM;
    engine::Handle<GameManager> Manager;
    // The keyword slot: 1 KeyA, 2 KeyB, 3 KeyC.
    std::int32_t KeyNo = 0;
    engine::Handle<Yonetici> yonetici;
    // The keyword of the last tap.
    std::string Key;

    void Tikla();
    // With the keyword editor present: selects this chip's slot for editing.
    void KeyDogrula();
};

}
