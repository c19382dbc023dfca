// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/DiskFaults.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::testing {

// Produces disk and process conditions that tests need: a file size limit that lasts as long as
// its object, a folder that refuses new files, and the id of a finished process.
FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_old_handler);
}

std::filesystem::path read_only_folder(std::filesystem::path const& base)
{
    if (::geteuid() == 0)
        return "/sys/lumora-read-only";
    std::filesystem::path folder = base / "read-only";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return folder;
}

pid_t dead_process_id()
{
    pid_t const child = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the test program.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}
