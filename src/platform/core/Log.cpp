/*
 * Sends each line to the console, the file and the memory window in turn, flushing the first two
 * so that a crash loses no finished line.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace lumora {

Log& Log::instance()
{
    static Log log;
    return log;
}

void Log::line(std::string_view text)
{
    if (m_echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (m_file.is_open()) {
        m_file << text << '\n';
        m_file.flush();
    }
    m_lines.emplace_back(text);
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

// A new limit takes effect at the next line written.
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
