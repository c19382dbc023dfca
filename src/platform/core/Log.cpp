// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace lumora {

// Sends each line to standard error, the open file and the window in memory. The level affects
// only the echo; the other two get the bare text. One instance, made on first use, serves the
// whole process through the log_ helpers.
Log& Log::instance()
{
    static Log log;
    return log;
}

std::optional<LogLevel> log_level_named(std::string_view name)
{
    if (name == "debug")
        return LogLevel::debug;
    if (name == "info")
        return LogLevel::info;
    if (name == "warning")
        return LogLevel::warning;
    if (name == "error")
        return LogLevel::error;
    return std::nullopt;
}

namespace {

std::string_view mark_of(LogLevel level)
{
    switch (level) {
    case LogLevel::warning: return "warning: ";
    case LogLevel::error: return "error: ";
    case LogLevel::debug:
    case LogLevel::info: break;
    }
    return {};
}

}

void Log::line(std::string_view text, LogLevel level)
{
    if (m_echo && level >= m_echo_level) {
        // One write per line, so lines of several threads never interleave within a line.
        std::string echoed;
        // The longest mark, "warning: ", has 9 characters, and the newline makes 10.
        echoed.reserve(text.size() + 10);
        echoed.append(mark_of(level)).append(text).push_back('\n');
        std::fwrite(echoed.data(), 1, echoed.size(), stderr);
    }
    if (m_file.is_open()) {
        m_file << text << '\n';
        // Flushed per line, so the lines before a crash are already handed to the system.
        m_file.flush();
    }
    m_lines.emplace_back(text);
    // Trimming in bulk keeps the cost per line low, as erasing at the front moves the rest. With a
    // limit of 4000, the 8000th line drops 4000.
    if (m_lines.size() >= 2 * m_limit) {
        std::size_t const drop = m_lines.size() - m_limit;
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(drop));
        m_dropped += drop;
    }
}

void Log::clear()
{
    m_lines.clear();
    m_dropped = 0;
}

// A limit of 0 would empty the window on each line. A lowered limit takes effect at the next
// line().
void Log::set_limit(std::size_t limit) { m_limit = limit < 1 ? 1 : limit; }

bool Log::open_file(std::filesystem::path const& path)
{
    m_file.open(path, std::ios::app);
    return m_file.is_open();
}

bool Log::contains(std::string_view fragment) const
{
    for (auto const& l : m_lines) {
        if (l.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

}
