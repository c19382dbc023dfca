// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/links/ProcessLauncher.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::services {

namespace {

// Runs helper programs without blocking the caller: run() forks and executes one, and the parent
// files its pid, output pipe and process descriptor in a shared list of children. From then on
// poll() does the work, draining pipes, reaping the ended and calling their completions, while
// watch() tells an outer wait what should wake it. poll() has to be called regularly, or pipes
// fill up, ended children stay unreaped and completions never run. The process descriptor is
// optional: where the system gives none, this returns -1 and the end is found by asking at
// intervals.
int open_pid_fd(int pid)
{
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// sysconf gives -1 when there is no fixed limit, and a huge limit would make the closing loop
// slow, so both cases use 65536.
int descriptor_limit()
{
    long limit = ::sysconf(_SC_OPEN_MAX);
    return limit > 0 && limit < 65536 ? static_cast<int>(limit) : 65536;
}

// Closes every descriptor from `first` on; safe between fork and exec.
void close_from(int first, int open_max)
{
#ifdef SYS_close_range
    // One call closes the whole range. A kernel that does not know it returns an error, and the
    // loop below closes the numbers one by one.
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0)
        return;
#endif
    for (int fd = first; fd < open_max; ++fd)
        ::close(fd);
}

bool is_executable_file(std::filesystem::path const& path)
{
    std::error_code ec;
    // The file type is tested too, because a folder with search permission also passes X_OK.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}

std::string ProcessResult::describe() const
{
    // The signal is tested first: a killed program leaves exit_code at -1, which would otherwise
    // read as an exit status.
    if (signal != 0)
        return "killed by signal " + std::to_string(signal);
    if (exit_code == 0)
        return "ok";
    std::string line = "exit status " + std::to_string(exit_code);
    std::string first = output.substr(0, output.find('\n'));
    if (!first.empty())
        line += ": " + first;
    return line;
}

ProcessLauncher::~ProcessLauncher()
{
    // Programs that are still running are left to finish (a desktop tool that was asked to set a
    // wallpaper should); only our ends of their pipes are closed.
    for (auto& child : m_children)
        close_child(child);
}

std::optional<std::filesystem::path> ProcessLauncher::find_program(std::string_view name)
{
    char const* path = std::getenv("PATH");
    return find_program(name, path ? std::string_view(path) : std::string_view("/usr/local/bin:/usr/bin:/bin"));
}

std::optional<std::filesystem::path> ProcessLauncher::find_program(std::string_view name, std::string_view path_list)
{
    if (name.empty())
        return std::nullopt;
    // A name with a slash bypasses the search, as in a shell, and must be executable where it
    // stands.
    if (name.find('/') != std::string_view::npos) {
        std::filesystem::path direct(name);
        return is_executable_file(direct) ? std::optional(direct) : std::nullopt;
    }
    while (true) {
        auto colon = path_list.find(':');
        std::string_view entry = path_list.substr(0, colon);
        // An empty entry means the current folder; a program is never taken from there.
        if (!entry.empty()) {
            std::filesystem::path candidate = std::filesystem::path(entry) / name;
            if (is_executable_file(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        // Steps past the colon to the next entry: "/a:/b" tries /a, then /b, where no colon is
        // found and the search ends.
        path_list.remove_prefix(colon + 1);
    }
}

std::string describe(LaunchError const& error)
{
    switch (error.kind) {
    case LaunchError::Kind::NoProgram: return "no program given";
    case LaunchError::Kind::NotFound: return error.program + " not found on PATH";
    case LaunchError::Kind::System: break;
    }
    return error.system.message();
}

Result<Ok, LaunchError> ProcessLauncher::run(std::vector<std::string> argv, Done done)
{
    return run(std::move(argv), std::move(done), max_output);
}

Result<Ok, LaunchError> ProcessLauncher::run(std::vector<std::string> argv, Done done, std::size_t output_limit)
{
    // The default argument reads errno at the moment of each call. Where cleanup comes first, the
    // saved code is passed in, since close() may change errno. argv must not be empty when this is
    // called.
    auto fail = [&argv](char const* step, int code = errno) {
        return LaunchError { LaunchError::Kind::System, argv.front(), SystemError { code, step } };
    };
    if (argv.empty())
        return LaunchError { LaunchError::Kind::NoProgram, {}, {} };
    auto program = find_program(argv.front());
    if (!program)
        return LaunchError { LaunchError::Kind::NotFound, argv.front(), {} };

    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::string program_path = program->string();
    // These pointers reach into argv's own strings, so argv must stay unchanged until the child
    // has executed. The child sees the name as it was given, while the path that was found is what
    // gets executed.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    int pipe_fds[2];
    // Close-on-exec keeps both ends out of other programs. The copies dup2 makes in the child do
    // not carry the flag, so its standard streams survive the exec.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return fail("pipe");
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0) {
        int error = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return fail("/dev/null", error);
    }

    int const open_max = descriptor_limit();
    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::close(null_fd);
        return fail("fork", error);
    }
    // Only the child enters here, and it never returns: a failed exec ends it with status 127.
    // run() has reported success by its own path, so that failure reaches the completion as an
    // exit status, not as a LaunchError.
    if (pid == 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        // Nothing else of the app's goes along (its server connections, the bus, open files): a
        // browser that xdg-open starts may live on long after the app.
        close_from(3, open_max);
        ::execve(program_path.c_str(), args.data(), environ);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    ::close(null_fd);
    ::fcntl(pipe_fds[0], F_SETFL, ::fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);

    Child child;
    child.pid = pid;
    // Only the read end is left to the parent, set non-blocking so that reading until it is empty
    // cannot stall. Its write end is closed above, or the end of the output would never be seen.
    child.output_fd = pipe_fds[0];
    // Becomes readable when the process ends, which lets a wait wake at once; -1 makes watch()
    // fall back to short waits.
    child.pid_fd = open_pid_fd(pid);
    child.output_limit = output_limit;
    child.done = std::move(done);
    m_children.push_back(std::move(child));
    return Ok {};
}

void ProcessLauncher::read_output(Child& child)
{
    if (child.output_fd < 0)
        return;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(child.output_fd, buffer, sizeof buffer);
        if (n > 0) {
            // The inner min keeps the subtraction from wrapping. With a limit of 65536, 65000
            // bytes held and 4096 read, room is 536: that much is kept and cut is set. Reading
            // goes on with no room left, so the program does not block on a full pipe.
            std::size_t room = child.output_limit - std::min(child.output_limit, child.output.size());
            child.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            child.cut = child.cut || static_cast<std::size_t>(n) > room;
            continue;
        }
        if (n == 0) {
            ::close(child.output_fd);
            // Marks the pipe as finished, so it is neither polled nor closed again under a number
            // that may have been reused.
            child.output_fd = -1;
        }
        return; // EAGAIN: nothing more for now
    }
}

void ProcessLauncher::close_child(Child& child)
{
    if (child.output_fd >= 0)
        ::close(child.output_fd);
    if (child.pid_fd >= 0)
        ::close(child.pid_fd);
    child.output_fd = child.pid_fd = -1;
}

void ProcessLauncher::watch(WaitSet& set) const
{
    for (auto const& child : m_children) {
        set.watch(child.output_fd, POLLIN);
        if (child.pid_fd >= 0)
            set.watch(child.pid_fd, POLLIN);
        else
            set.at_most(std::chrono::milliseconds(50)); // no process descriptor: its end is asked for
    }
}

void ProcessLauncher::poll(std::chrono::milliseconds max_wait)
{
    if (m_children.empty())
        return;
    // Output wakes the wait as well as an ending, so this can return before any child has ended.
    if (max_wait.count() > 0) {
        std::vector<pollfd> fds;
        for (auto& child : m_children) {
            if (child.pid_fd >= 0)
                fds.push_back({ child.pid_fd, POLLIN, 0 });
            if (child.output_fd >= 0)
                fds.push_back({ child.output_fd, POLLIN, 0 });
        }
        if (!fds.empty())
            ::poll(fds.data(), fds.size(), static_cast<int>(max_wait.count()));
    }

    // Completions run after the list is settled, so a completion may start another program.
    std::vector<std::pair<Done, ProcessResult>> finished;
    for (auto it = m_children.begin(); it != m_children.end();) {
        read_output(*it);
        int status = 0;
        // Asks for this pid alone and does not wait. Children started elsewhere in the process are
        // left to their owners.
        pid_t reaped = ::waitpid(it->pid, &status, WNOHANG);
        if (reaped != it->pid) {
            ++it;
            continue;
        }
        // Read once more after the end is known, for what was printed between the first read and
        // the exit. End of file is not waited for, because a program left in the background may
        // hold the pipe open.
        read_output(*it);
        ProcessResult result;
        result.output = std::move(it->output);
        result.cut = it->cut;
        if (WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        close_child(*it);
        finished.emplace_back(std::move(it->done), std::move(result));
        // Output and completion have been moved out by now, since erase destroys the entry.
        it = m_children.erase(it);
    }
    for (auto& [done, result] : finished) {
        if (done)
            done(result);
    }
}

}
