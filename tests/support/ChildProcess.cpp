// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/ChildProcess.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::testing {

namespace {

// Starts a program with a chosen environment and redirected output, and lets a test wait for it,
// read its lines and end it. start() prepares everything before posix_spawn and hands the process
// id, a pidfd and the read ends of the pipes to the object, which owns them. wait() polls the
// pidfd to get a time limit, reaps the child and stores its status, which the other methods check
// so that a reaped process id is not signalled. run() joins these steps for a program whose output
// goes to a file.
int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}

std::optional<ChildProcess> ChildProcess::start(Options const& options, std::string& error)
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Names are removed before the new values are set, so a name in both lists ends up set.
    for (auto const& name : options.unset_env)
        env.erase(name);
    for (auto const& [k, v] : options.env)
        env[k] = v;
    std::vector<std::string> env_text;
    env_text.reserve(env.size());
    for (auto const& [k, v] : env)
        env_text.push_back(k + "=" + v);
    // These arrays point into env_text and args, so both must be complete before the pointers are
    // taken and stay unchanged until posix_spawn returns.
    std::vector<char*> envp, argv;
    for (auto& s : env_text)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = options.output_file.empty() ? "/dev/null" : options.output_file.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int err_pipe[2] { -1, -1 };
    if (options.stderr_to_pipe) {
        // O_CLOEXEC keeps the pipe's own descriptors out of the started program; the copy that
        // dup2 makes on descriptor 2 does not carry the flag and stays open there.
        if (pipe2(err_pipe, O_CLOEXEC) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return std::nullopt;
        }
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    } else {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    int fd3_pipe[2] { -1, -1 };
    if (options.pipe_on_fd3) {
        if (pipe2(fd3_pipe, O_CLOEXEC) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return std::nullopt;
        }
        posix_spawn_file_actions_adddup2(&actions, fd3_pipe[1], 3);
    }

    ChildProcess child;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program. An empty argv
    // makes at() throw.
    int rc = posix_spawn(&child.m_pid, args.at(0).c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go, or reading would never see the end of the pipe after the
    // child exits.
    for (int fd : { err_pipe[1], fd3_pipe[1] }) {
        if (fd >= 0)
            ::close(fd);
    }
    if (rc != 0) {
        error = "cannot start " + args.at(0) + ": " + std::strerror(rc);
        for (int fd : { err_pipe[0], fd3_pipe[0] }) {
            if (fd >= 0)
                ::close(fd);
        }
        // Without a valid id the destructor does not try to stop a process that never started.
        child.m_pid = -1;
        return std::nullopt;
    }
    child.m_stderr = err_pipe[0];
    child.m_extra = fd3_pipe[0];
    child.m_pidfd = pidfd_open(child.m_pid);
    return child;
}

// The source is left with -1 in its id and descriptors, so its destructor neither stops the child
// nor closes anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_pidfd(std::exchange(other.m_pidfd, -1))
    , m_stderr(std::exchange(other.m_stderr, -1))
    , m_extra(std::exchange(other.m_extra, -1))
    , m_stderr_buffer(std::move(other.m_stderr_buffer))
    , m_extra_buffer(std::move(other.m_extra_buffer))
    , m_status(other.m_status)
{
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_status)
        stop();
    close_pipes();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

void ChildProcess::close_pipes()
{
    if (m_stderr >= 0)
        ::close(m_stderr);
    if (m_extra >= 0)
        ::close(m_extra);
    m_stderr = m_extra = -1;
}

// A status already stored is returned at once. With a pidfd, poll() waits up to `limit` and
// waitpid() then collects a child that has ended; without one, WNOHANG makes this a single check
// that does not wait. An exit code of 3 gives 3, and SIGKILL (9) gives 137.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit)
{
    if (m_status || m_pid <= 0)
        return m_status;
    if (m_pidfd >= 0) {
        pollfd p { m_pidfd, POLLIN, 0 };
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0)
            return std::nullopt;
    }
    int status = 0;
    pid_t done = ::waitpid(m_pid, &status, m_pidfd >= 0 ? 0 : WNOHANG);
    if (done != m_pid)
        return std::nullopt;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
}

void ChildProcess::stop()
{
    if (m_pid <= 0 || m_status)
        return;
    ::kill(m_pid, SIGTERM);
    if (!wait(std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        wait(std::chrono::seconds(5));
    }
}

// Text past the line end stays in `buffer` for the next call: "a\nb" returns "a" and keeps "b".
// The limit covers the whole call, not each read, and a partial line survives a timeout. At the
// end of the pipe, a last line without a line end is returned as it is.
std::optional<std::string> ChildProcess::line_from(int fd, std::string& buffer, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (auto nl = buffer.find('\n'); nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        if (fd < 0)
            return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char chunk[512];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            if (!buffer.empty()) {
                std::string rest = std::move(buffer);
                buffer.clear();
                return rest;
            }
            return std::nullopt;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit)
{
    return line_from(m_stderr, m_stderr_buffer, limit);
}

std::optional<std::string> ChildProcess::read_extra_line(std::chrono::milliseconds limit)
{
    return line_from(m_extra, m_extra_buffer, limit);
}

ChildProcess::Ran ChildProcess::run(Options const& options, std::chrono::milliseconds limit)
{
    // start() opens the file for appending, so an earlier run's output would otherwise come first.
    std::filesystem::remove(options.output_file);
    std::string error;
    auto child = start(options, error);
    if (!child)
        return { -1, error };
    auto status = child->wait(limit);
    std::ifstream in(options.output_file, std::ios::binary);
    // If the limit passed, the status is -1 and the child is still running here; its destructor
    // stops it on return.
    return { status.value_or(-1), { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() } };
}

}
