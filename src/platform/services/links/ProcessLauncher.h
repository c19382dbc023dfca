// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/core/SystemError.h"
#include "platform/core/WaitSet.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// How a program that was started ended.
struct ProcessResult {
    int exit_code = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    std::string output; // standard output and error together, the first 64 KiB (or the limit asked for)
    bool cut = false;   // the program printed more than that
    bool ok() const { return exit_code == 0; }
    // "exit status 1: <first line of output>", "killed by signal 9", "ok".
    std::string describe() const;
};

// Why a program could not be started: none was given, it is not on PATH, or a system call before
// the start failed (pipe, /dev/null, fork). Worded by describe() where it is shown.
struct LaunchError {
    enum class Kind { NoProgram, NotFound, System };
    Kind kind = Kind::System;
    std::string program;
    SystemError system; // System: the call that failed and its errno
};
// "no program given", "swaybg not found on PATH", "fork: Resource temporarily unavailable"
std::string describe(LaunchError const& error);

// Starts desktop programs: found on PATH, started with fork and exec and an argument vector (never
// a shell, so nothing in an argument is ever read as a command), standard input from /dev/null,
// output collected. Their end is noticed by poll(), which the frame loop calls, so nothing blocks
// waiting for a child; the completion runs there, on the UI thread.
class ProcessLauncher {
public:
    using Done = std::function<void(ProcessResult const&)>;
    static constexpr std::size_t max_output = std::size_t { 64 } * 1024;

    ProcessLauncher() = default;
    ~ProcessLauncher();
    ProcessLauncher(ProcessLauncher const&) = delete;
    ProcessLauncher& operator=(ProcessLauncher const&) = delete;

    // The program's path on the PATH of the environment (a name with a "/" is taken as it is).
    static std::optional<std::filesystem::path> find_program(std::string_view name);
    static std::optional<std::filesystem::path> find_program(std::string_view name, std::string_view path_list);

    // Starts argv[0] with the arguments; the reason when it could not be started, in which case
    // `done` is never called.
    Result<Ok, LaunchError> run(std::vector<std::string> argv, Done done);
    // As run(), keeping up to `output_limit` bytes of output (a program whose listing is long).
    Result<Ok, LaunchError> run(std::vector<std::string> argv, Done done, std::size_t output_limit);

    // Collects output and reaps children that ended, waiting up to `max_wait` for one to end.
    void poll(std::chrono::milliseconds max_wait = {});
    // Adds the children's descriptors to a wait between frames (nothing when none runs).
    void watch(WaitSet& set) const;

    std::size_t running() const { return m_children.size(); }

private:
    struct Child {
        int pid = -1;
        int output_fd = -1;
        int pid_fd = -1;
        std::string output;
        std::size_t output_limit = max_output;
        bool cut = false;
        Done done;
    };

    void read_output(Child&);
    void close_child(Child&);

    std::vector<Child> m_children;
};

}
