// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/KillWhileWriting.h"

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::testing {

namespace {

// The last index the child reported, reading what the pipe holds; `last` when nothing came.
std::int64_t drain(int fd, std::int64_t last)
{
    // Runs after the child is dead and the parent's write end is closed, so the loop ends at end
    // of file instead of blocking.
    std::int64_t index = 0;
    while (::read(fd, &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        last = index;
    return last;
}

}

int kill_while_writing(int rounds, std::function<void(std::int64_t)> const& write,
                       std::function<void(std::int64_t)> const& check, unsigned seed, int max_pause_us)
{
    // The same seed gives the same series of pauses.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, max_pause_us);
    std::int64_t next = 1;
    int landed = 0;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        if (::pipe(fds) != 0)
            std::abort();
        pid_t const child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            for (std::int64_t n = next;; ++n) {
                write(n);
                if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n))
                    ::_exit(1);
            }
        }
        ::close(fds[1]);
        // Wait for the first finished write, so the kill lands in the middle of the loop.
        std::int64_t first = 0;
        if (::read(fds[0], &first, sizeof first) != static_cast<ssize_t>(sizeof first))
            std::abort();
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself, for instance after a failed report, is not counted.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++landed;
        std::int64_t const last = drain(fds[0], first);
        ::close(fds[0]);
        check(last);
        // Index last + 1 may have been written without a report, so it is skipped: after 7 the
        // next round starts at 9.
        next = last + 2;
    }
    return landed;
}

}
