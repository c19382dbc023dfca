// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace lumora::host {

namespace {

// The value below which the given share of the sorted values lies (nearest rank).
double percentile(std::vector<double> const& sorted, double share)
{
    if (sorted.empty())
        return 0;
    // With 10 sorted values, a share of 0.5 gives rank 5, index 4, and 0.95 gives 9.5, rounded up
    // to rank 10, the largest. The clamp keeps the index inside the list.
    auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}

bool FrameStats::open(std::filesystem::path const& file)
{
    close();
    m_file = std::fopen(file.c_str(), "w");
    if (!m_file)
        return false;
    // Room for 65536 frames, so that up to there push_back in record does not reallocate during a
    // frame.
    m_totals.reserve(1 << 16);
    std::fputs("# frame scene_s work_ms draw_ms present_ms drawn\n", m_file);
    return true;
}

FrameStats::~FrameStats() { close(); }

void FrameStats::record(double scene_time, double work_seconds, double draw_seconds, double present_seconds, bool drawn)
{
    // Without an open file nothing is counted, so callers may record whether or not statistics are
    // on.
    if (!m_file)
        return;
    ++m_frames;
    m_drawn += drawn ? 1 : 0;
    double work = work_seconds * 1000, draw = draw_seconds * 1000, present = present_seconds * 1000;
    std::fprintf(m_file, "%llu %.4f %.3f %.3f %.3f %d\n", static_cast<unsigned long long>(m_frames), scene_time, work,
                 draw, present, drawn ? 1 : 0);
    // Frames that were not drawn count too; 4 ms of work, 2 of drawing and 10 of presenting are
    // stored as 16.
    m_totals.push_back(work + draw + present);
}

void FrameStats::close()
{
    // A null m_file makes a second call harmless, as when the destructor follows an explicit
    // close.
    if (!m_file)
        return;
    std::vector<double> sorted = m_totals;
    std::sort(sorted.begin(), sorted.end());
    std::fprintf(m_file, "# summary: frames %llu drawn %llu median %.3f ms p95 %.3f ms p99 %.3f ms longest %.3f ms\n",
                 static_cast<unsigned long long>(m_frames), static_cast<unsigned long long>(m_drawn),
                 percentile(sorted, 0.5), percentile(sorted, 0.95), percentile(sorted, 0.99),
                 sorted.empty() ? 0.0 : sorted.back());
    std::fclose(m_file);
    m_file = nullptr;
}

}
