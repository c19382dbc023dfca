// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace lumora::services {

// A button a notice offers for what the user may want next ("Open folder"); none when the label
// is empty.
struct NoticeAction {
    std::string label;
    std::function<void()> run;

    explicit operator bool() const { return !label.empty() && run; }
};

}
