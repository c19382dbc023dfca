// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <poll.h>
#include <vector>

namespace lumora {

// What the host's wait between frames watches for platform I/O: the descriptors that I/O under way
// waits on, and the longest the wait may last before that I/O must be looked at again (a
// transfer's own timer, a reply's deadline). I/O with nothing under way adds nothing, so an idle
// app sleeps until an input event or its next due moment.
struct WaitSet {
    std::vector<pollfd> fds;
    std::optional<std::chrono::milliseconds> within;

    void watch(int fd, short events)
    {
        if (fd >= 0)
            fds.push_back({ fd, events, 0 });
    }
    void at_most(std::chrono::milliseconds wait)
    {
        wait = std::max(wait, std::chrono::milliseconds(0));
        within = within ? std::min(*within, wait) : wait;
    }
};

}
