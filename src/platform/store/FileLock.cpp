// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace lumora::store {

// Creates the file's folder if needed, opens it and waits for an exclusive flock on it; m_fd takes
// the descriptor only once the lock is granted, which is what held() tests.
FileLock::FileLock(std::filesystem::path const& file)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return;
    int locked = 0;
    do {
        // A signal can interrupt the wait, so EINTR tries again; another error leaves the lock
        // unheld.
        locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0)
        m_fd = std::move(fd);
}

}
