#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The diagnostic log: plain text lines, no levels. Lines go to standard output (unless switched
// off), to an optional file, and to an in-memory list that tests and the script driver read.
class Log {
public:
    static Log& instance();

    void line(std::string_view text);

    void set_echo(bool echo) { m_echo = echo; }
    bool open_file(std::filesystem::path const& path);

    // Every line since the last clear(), oldest first.
    std::vector<std::string> const& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    bool contains(std::string_view fragment) const;

private:
    bool m_echo = true;
    std::ofstream m_file;
    std::vector<std::string> m_lines;
};

inline void log_line(std::string_view text) { Log::instance().line(text); }

}
