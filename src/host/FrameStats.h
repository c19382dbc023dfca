// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace lumora::host {

// The timings of every frame, for anyone who wants to see where a slow machine's time goes: one
// line a frame (the frame's number, the scene time, then milliseconds of work, drawing and
// presenting, and whether it was drawn), and when it is closed a summary of the frames' whole
// times (count, median, 95th and 99th percentile, longest).
class FrameStats {
public:
    // False when the file cannot be written.
    bool open(std::filesystem::path const& file);
    ~FrameStats();
    FrameStats() = default;
    FrameStats(FrameStats const&) = delete;
    FrameStats& operator=(FrameStats const&) = delete;

    void record(double scene_time, double work_seconds, double draw_seconds, double present_seconds, bool drawn);
    // Writes the summary and closes the file; the destructor does it too.
    void close();

private:
    std::FILE* m_file = nullptr;
    std::uint64_t m_frames = 0;
    std::uint64_t m_drawn = 0;
    std::vector<double> m_totals; // milliseconds
};

}
