// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// How much a log line matters. Standard error shows the lines at or above the echo level, the
// warnings and errors marked ("warning: ", "error: "); the file and the window keep every line as
// it was written, so what tests and scripts look for does not depend on the level.
enum class LogLevel { debug, info, warning, error };

// "debug", "info", "warning", "error"; none for another word.
std::optional<LogLevel> log_level_named(std::string_view name);

// The diagnostic log: plain text lines with a level. Lines go to standard error (unless switched
// off, and only from the echo level up), to an optional file, and to an in-memory window of the most
// recent lines that tests and the script driver read. The window is bounded: it keeps at least the
// last `limit()` lines and at most twice as many, dropping the oldest in one step, so a long session
// does not grow it.
class Log {
public:
    static constexpr std::size_t default_limit = 4000;

    static Log& instance();

    void line(std::string_view text, LogLevel level = LogLevel::info);

    void set_echo(bool echo) { m_echo = echo; }
    void set_echo_level(LogLevel level) { m_echo_level = level; }
    bool open_file(std::filesystem::path const& path);

    // The kept lines since the last clear(), oldest first.
    std::vector<std::string> const& lines() const { return m_lines; }
    // How many lines were written since the last clear(), dropped ones included: a mark that
    // stays valid while old lines are dropped (the line numbered n is lines()[n - dropped()]).
    std::size_t written() const { return m_dropped + m_lines.size(); }
    std::size_t dropped() const { return m_dropped; }
    void clear();
    bool contains(std::string_view fragment) const;

    std::size_t limit() const { return m_limit; }
    void set_limit(std::size_t limit);

private:
    bool m_echo = true;
    LogLevel m_echo_level = LogLevel::info;
    std::ofstream m_file;
    std::vector<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::size_t m_limit = default_limit;
};

inline void log_line(std::string_view text) { Log::instance().line(text); }
inline void log_debug(std::string_view text) { Log::instance().line(text, LogLevel::debug); }
inline void log_warning(std::string_view text) { Log::instance().line(text, LogLevel::warning); }
inline void log_error(std::string_view text) { Log::instance().line(text, LogLevel::error); }

}
