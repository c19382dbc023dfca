// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace lumora::engine {

// What a control is called for a person, where its caption does not say it (a "⋮" button): the
// focus ring shows it and the tree dump lists it.
class ReadableName final : public Component {
public:
    std::string_view class_name() const override { return "ReadableName"; }

    std::string text;
};

}
