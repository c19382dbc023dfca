// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <sys/resource.h>
#include <sys/types.h>

namespace lumora::testing {

// Makes writes beyond `bytes` fail (EFBIG) for the scope, with SIGXFSZ ignored as the app does: a
// full disk that even root meets.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    rlimit m_old {};
    void (*m_old_handler)(int) = nullptr;
};

// A folder where nothing can be created: below `base`, made read-only; for root, whom permissions
// do not stop, a path below /sys, which takes no new files from anyone.
std::filesystem::path read_only_folder(std::filesystem::path const& base);

// The id of a process that ran and is gone (a child that exited and was reaped).
pid_t dead_process_id();

}
