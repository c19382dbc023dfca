// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/PendingWrites.h"

#include "platform/core/Log.h"

namespace lumora::store {

// Keeps the newest content of files that could not be written and tries it again after the next
// successful write or when retry() is called; an entry leaves m_kept once its content, or newer
// content for the same path, has been written.
Result<Ok, FileError> PendingWrites::write(std::filesystem::path const& path, std::string content)
{
    auto written = write_file_atomic(path, content);
    if (!written) {
        m_kept[path] = std::move(content);
        return written;
    }
    // Must come before retry(), which would otherwise put the older kept content over the file
    // just written.
    m_kept.erase(path);
    retry();
    return written;
}

std::optional<std::string_view> PendingWrites::kept(std::filesystem::path const& path) const
{
    auto found = m_kept.find(path);
    if (found == m_kept.end())
        return std::nullopt;
    return std::string_view(found->second);
}

std::size_t PendingWrites::retry()
{
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (write_file_atomic(it->first, it->second)) {
            log_line("Written at last: " + it->first.string());
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
    return m_kept.size();
}

}
