// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/ProgressBar.h"

#include <unistd.h>

#include <cstdio>

namespace lumora::server {

namespace {
// Keeps a step count under one mutex and shows it as a bar on standard error. The constructor and
// the public methods take the lock and then call draw, which relies on it being held.
constexpr int k_bar_width = 32;
}

ProgressBar::ProgressBar(std::string what, std::size_t total)
    : m_what(std::move(what))
    , m_total(total)
    , m_terminal(::isatty(STDERR_FILENO) == 1)
{
    std::lock_guard lock(m_mutex);
    draw();
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::advance(std::size_t steps)
{
    std::lock_guard lock(m_mutex);
    m_done = std::min(m_total, m_done + steps);
    draw();
}

void ProgressBar::above(std::function<void()> const& say)
{
    std::lock_guard lock(m_mutex);
    if (m_terminal && m_total > 0 && !m_finished) {
        std::fputs("\r\033[K", stderr);
    }
    // Runs with the lock held, so `say` must not call this bar's own methods: the mutex is not
    // recursive.
    say();
    if (!m_finished) {
        // No fill equals -1, so draw cannot take the bar for unchanged.
        m_drawn_width = -1;
        draw();
    }
}

void ProgressBar::finish()
{
    std::lock_guard lock(m_mutex);
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (m_terminal && m_total > 0) {
        m_drawn_width = -1;
        draw();
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

void ProgressBar::draw()
{
    if (!m_terminal || m_total == 0) {
        return;
    }
    // Multiplied before dividing: 37 of 120 gives 37 * 32 / 120 = 9 cells, rounded down.
    int const filled = static_cast<int>(m_done * k_bar_width / m_total);
    // Redraw only when the bar grows or the count ends, so thousands of steps stay cheap.
    if (filled == m_drawn_width && m_done != m_total) {
        return;
    }
    m_drawn_width = filled;
    char bar[k_bar_width + 1];
    for (int i = 0; i < k_bar_width; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[k_bar_width] = '\0';
    std::fprintf(stderr, "\r[%s] %zu/%zu %s", bar, m_done, m_total, m_what.c_str());
    std::fflush(stderr);
}

}
