#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The diagnostic log: plain text lines, no levels. Lines go to standard output (unless switched
// off), to an optional file, and to an in-memory window of the most recent lines that tests and
// the script driver read. The window is bounded: it keeps at least the last `limit()` lines and
// at most twice as many, dropping the oldest in one step, so a long session does not grow it.
class Log {
public:
    static constexpr std::size_t default_limit = 4000;

    static Log& instance();

    void line(std::string_view text);

    void set_echo(bool echo) { m_echo = echo; }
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
    std::ofstream m_file;
    std::vector<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::size_t m_limit = default_limit;
};

inline void log_line(std::string_view text) { Log::instance().line(text); }

}
