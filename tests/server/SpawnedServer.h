// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace lumora::server::testing {

// The real lumora-server program in a process of its own on 127.0.0.1 and a free port, for tests
// of several processes on one database. The access log is dropped; standard error is read up to
// the line that names the port. Ended with SIGTERM (and waited for) when it goes.
class SpawnedServer {
public:
    // `arguments` follow "--listen 127.0.0.1:0"; port() is 0 when the program did not come up.
    // With `log`, everything the program writes to standard error goes to that file as well.
    explicit SpawnedServer(std::vector<std::string> const& arguments, std::string log = {});
    ~SpawnedServer();
    SpawnedServer(SpawnedServer const&) = delete;
    SpawnedServer& operator=(SpawnedServer const&) = delete;

    std::uint16_t port() const { return m_port; }
    // What the program wrote to standard error before it named its port (or ended).
    std::string const& startup_output() const { return m_output; }
    // The lines of the log file so far that hold `text`.
    std::vector<std::string> logged(std::string const& text) const;
    // Sends `signal` and waits for the process to end.
    void end(int signal);

private:
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    std::string m_output;
    std::string m_log;
    std::thread m_copier;
};

}
