// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/FileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <system_error>

namespace lumora::store {

// Watches the file's folder through a non-blocking inotify descriptor. changed() drains the queued
// events and compares their names with the file's own. m_fd is set only once the watch is added,
// so a setup that failed leaves an object that reports no change.
FileWatch::FileWatch(std::filesystem::path const& file) : m_name(file.filename().string())
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd.valid())
        return;
    std::string folder = file.parent_path().empty() ? std::string(".") : file.parent_path().string();
    if (::inotify_add_watch(fd.get(), folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE) < 0)
        return;
    m_fd = std::move(fd);
}

bool FileWatch::changed()
{
    if (!m_fd.valid())
        return false;
    bool seen = false;
    alignas(inotify_event) std::array<char, 4096> buffer {};
    for (;;) {
        // Reads on after a match until nothing is queued, so one burst of events is not reported
        // again at the next call.
        ssize_t got = ::read(m_fd.get(), buffer.data(), buffer.size());
        if (got <= 0)
            return seen;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            auto const* event = reinterpret_cast<inotify_event const*>(buffer.data() + at);
            // A full event queue may have dropped the file's own event.
            if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && m_name == event->name))
                seen = true;
            // Records vary in length: the header is followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}
