// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "SpawnedServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>

namespace lumora::server::testing {

// Runs the server program as a child process, learns its port from standard error and, if a log is
// named, goes on copying that stream to it. The constructor forks, waits for the line with the
// port and then hands the pipe to a copying thread, whose file logged() searches. end() signals
// and reaps the child before it joins that thread, because the thread reads until the pipe ends;
// the destructor goes through end() as well.
SpawnedServer::SpawnedServer(std::vector<std::string> const& arguments, std::string log) : m_log(std::move(log))
{
    int pipe_ends[2];
    // Both ends close on exec, but the copy that dup2 puts on descriptor 2 does not carry that
    // flag, so the program keeps its standard error.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> argv { std::string(LUMORA_BINARY_DIR) + "/lumora-server", "--listen", "127.0.0.1:0" };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(pipe_ends[1], 2);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    // The port is named in one line of standard error; the program is given 30 s to get there.
    std::regex const listening("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_pid > 0 && m_port == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd readable { pipe_ends[0], POLLIN, 0 };
        // Waiting one second at most lets the loop look at the deadline again while the program is
        // silent.
        if (::poll(&readable, 1, 1000) <= 0) {
            continue;
        }
        char buffer[512];
        auto const got = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        m_output.append(buffer, static_cast<std::size_t>(got));
        std::smatch found;
        if (std::regex_search(m_output, found, listening)) {
            m_port = static_cast<std::uint16_t>(std::stoi(found[1]));
        }
    }
    // Later lines go to the log, or nowhere rather than filling a pipe nobody reads.
    if (m_log.empty()) {
        ::close(pipe_ends[0]);
        return;
    }
    {
        std::ofstream(m_log, std::ios::binary) << m_output;
    }
    m_copier = std::thread([from = pipe_ends[0], to = m_log] {
        char buffer[512];
        for (;;) {
            auto const got = ::read(from, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            // The file is opened and closed for each chunk, so logged() can find the text as soon
            // as it is written.
            std::ofstream(to, std::ios::binary | std::ios::app).write(buffer, got);
        }
        ::close(from);
    });
}

std::vector<std::string> SpawnedServer::logged(std::string const& text) const
{
    std::vector<std::string> lines;
    std::ifstream log(m_log);
    for (std::string line; std::getline(log, line);) {
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

SpawnedServer::~SpawnedServer() { end(SIGTERM); }

void SpawnedServer::end(int signal)
{
    if (m_pid > 0) {
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // A later call, such as the destructor's after an explicit end(), then finds no process to
        // signal.
        m_pid = -1;
    }
    if (m_copier.joinable()) {
        m_copier.join(); // the program's end closed the pipe
    }
}

}
