// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/overlays/Spinner.h"
#include "platform/services/overlays/SpinnerTheme.h"

#include <memory>
#include <string>

namespace lumora::services {

// Makes progress spinners: a title, a message, a theme.
class SpinnerDialog {
public:
    virtual ~SpinnerDialog() = default;
    virtual std::unique_ptr<Spinner> create(std::string title, std::string message, SpinnerTheme theme) = 0;
};

}
