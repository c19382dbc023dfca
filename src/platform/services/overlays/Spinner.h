// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::services {

// One progress spinner made by a SpinnerDialog. Going away dismisses it, so a spinner whose owner
// was stopped never stays on the screen.
class Spinner {
public:
    virtual ~Spinner() = default;
    virtual void show() = 0;
    virtual void dismiss() = 0;
};

}
