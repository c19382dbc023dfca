// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace lumora::server {

// "[#########...........]  37/120 pictures" on standard error, redrawn in place, and only when
// standard error is a terminal: in a log file a bar is noise. Safe to advance from several threads.
class ProgressBar {
public:
    ProgressBar(std::string what, std::size_t total);
    ~ProgressBar();

    void advance(std::size_t steps = 1);
    // Runs `say` (which writes a line to standard error) with the bar cleared away, then draws the
    // bar again below it, so messages and the bar do not share a line.
    void above(std::function<void()> const& say);
    void finish();

private:
    void draw();

    std::mutex m_mutex;
    std::string m_what;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    int m_drawn_width = -1;
    bool m_terminal = false;
    bool m_finished = false;
};

}
