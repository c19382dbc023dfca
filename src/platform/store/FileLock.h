// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/UniqueFd.h"

#include <filesystem>

namespace lumora::store {

// An exclusive lock for a read-change-write of a file that several processes write (two app
// windows, a command beside the app). It is taken on the file's folder, because an atomic replace
// gives the file itself a new inode at every write and a lock on the old one would lock nothing;
// a side lock file would be one more file in the user's folder. So it locks every such file of
// the folder at once, which costs nothing for a few small files. The lock is advisory (flock):
// every writer of the file takes it. It is held until the object goes; a folder that cannot be
// opened gives an unheld lock, and the caller goes on unlocked.
class FileLock {
public:
    explicit FileLock(std::filesystem::path const& file);
    bool held() const { return m_fd.valid(); }

private:
    UniqueFd m_fd;
};

}
