// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace lumora::services {

// Whether the app has the input focus: its window has it and no sheet of the app's own (the share
// sheet) has taken it. The window's focus comes from the host (through engine::AppFocus); hooks
// hear every change of the two together.
class InputFocus {
public:
    using Hook = std::function<void(bool has_focus)>;

    bool has_focus() const { return m_window && m_taken == 0; }

    void set_window_focus(bool focused);
    // An in-app sheet takes the focus while it is open and gives it back when it closes.
    void take();
    void give_back();

    // Calls `hook` at each change, for as long as `owner` lives (a component's life token).
    void subscribe(std::weak_ptr<void> owner, Hook hook);

private:
    void changed(bool before);

    bool m_window = true;
    int m_taken = 0;
    struct Subscriber {
        std::weak_ptr<void> owner;
        Hook hook;
    };
    std::vector<Subscriber> m_hooks;
};

}
