// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lumora::testing {

// A program the test starts and always ends: the destructor kills it if it is still running.
// Standard output and error go to a file, or standard error to a pipe the test reads lines from.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;
        std::map<std::string, std::string> env; // set on top of this process's environment
        std::vector<std::string> unset_env;
        std::filesystem::path output_file; // stdout and stderr; empty: /dev/null
        bool stderr_to_pipe = false;       // stderr to read_line() instead
        bool pipe_on_fd3 = false;          // a pipe the child writes to as its fd 3
    };

    static std::optional<ChildProcess> start(Options const& options, std::string& error);

    // A program run to its end: its exit status (-1 when it could not start, or did not end within
    // `limit` and was ended) and what it wrote to `options.output_file` (this run's alone).
    struct Ran {
        int status = -1;
        std::string output;
    };
    static Ran run(Options const& options, std::chrono::milliseconds limit);
    ~ChildProcess();
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(ChildProcess const&) = delete;

    pid_t pid() const { return m_pid; }
    // The exit status once it ended within the time (a signal gives 128 + its number); none if not.
    std::optional<int> wait(std::chrono::milliseconds limit);
    void stop(); // SIGTERM, then SIGKILL if it does not end within 5 s
    // A line of standard error (stderr_to_pipe), or none when nothing came within the time.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    // Text the child wrote to its fd 3 (pipe_on_fd3), up to a line end, within the time.
    std::optional<std::string> read_extra_line(std::chrono::milliseconds limit);
    void close_pipes();

private:
    ChildProcess() = default;
    static std::optional<std::string> line_from(int fd, std::string& buffer, std::chrono::milliseconds limit);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_stderr = -1;
    int m_extra = -1;
    std::string m_stderr_buffer;
    std::string m_extra_buffer;
    std::optional<int> m_status;
};

}
