// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "PostgresInstance.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace lumora::server::testing {

namespace {

// The newest /usr/lib/postgresql/<version>/bin holding initdb, or $LUMORA_POSTGRES_BIN.
std::filesystem::path find_binaries()
{
    if (char const* chosen = std::getenv("LUMORA_POSTGRES_BIN"); chosen && *chosen) {
        return chosen;
    }
    std::filesystem::path best;
    int best_version = -1;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        auto const bin = entry.path() / "bin";
        int const version = std::atoi(entry.path().filename().c_str());
        if (std::filesystem::exists(bin / "initdb") && version > best_version) {
            best = bin;
            best_version = version;
        }
    }
    return best;
}

std::uint16_t free_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Runs a program to its end, as "nobody" when we are root; its output goes to `log`.
int run_program(std::vector<std::string> const& argv, std::filesystem::path const& log)
{
    passwd const* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    pid_t const child = ::fork();
    if (child == 0) {
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (nobody != nullptr) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
                ::_exit(126);
            }
        }
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (auto const& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ConnectionFree {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionFree>;

struct SharedInstance {
    std::once_flag started;
    std::unique_ptr<PostgresInstance> instance;
    std::string why;
};

SharedInstance& shared_instance()
{
    static SharedInstance shared;
    return shared;
}

}

PostgresInstance* PostgresInstance::shared(std::string* why)
{
    auto& shared = shared_instance();
    std::call_once(shared.started, [&] {
        std::unique_ptr<PostgresInstance> instance(new PostgresInstance);
        if (instance->start(shared.why)) {
            shared.instance = std::move(instance);
        }
    });
    if (why != nullptr) {
        *why = shared.why;
    }
    return shared.instance.get();
}

std::unique_ptr<PostgresInstance> PostgresInstance::own(std::string* why)
{
    std::unique_ptr<PostgresInstance> instance(new PostgresInstance);
    std::string reason;
    if (!instance->start(reason)) {
        if (why != nullptr) {
            *why = reason;
        }
        return nullptr;
    }
    return instance;
}

bool PostgresInstance::halt()
{
    if (!m_running) {
        return true;
    }
    m_running
        = run_program({ (m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string(), "-m", "fast", "-w", "stop" },
                      m_dir / "postgres.log")
        != 0;
    return !m_running;
}

bool PostgresInstance::resume()
{
    if (m_running) {
        return true;
    }
    std::string const options = "-p " + std::to_string(m_port) + " -k " + m_dir.string()
        + " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
    m_running = run_program({ (m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string(), "-l",
                              (m_dir / "server.log").string(), "-w", "-t", "60", "-o", options, "start" },
                            m_dir / "postgres.log")
        == 0;
    return m_running;
}

bool PostgresInstance::start(std::string& why)
{
    m_bin = find_binaries();
    if (m_bin.empty() || !std::filesystem::exists(m_bin / "pg_ctl")) {
        why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/deps.sh installs it)";
        return false;
    }
    char pattern[] = "/tmp/lumora-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        why = "cannot make a folder under /tmp";
        return false;
    }
    m_dir = pattern;
    if (::geteuid() == 0) {
        passwd const* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            why = "cannot hand " + m_dir.string() + " to user nobody";
            return false;
        }
    }
    auto const log = m_dir / "postgres.log";
    if (run_program({ (m_bin / "initdb").string(), "-D", (m_dir / "data").string(), "-U", "lumora", "-A", "trust", "-E",
                      "UTF8", "--locale=C", "--no-sync" },
                    log)
        != 0) {
        why = "initdb failed; see " + log.string();
        return false;
    }
    // A taken port (another program got it between our look and the start) is tried again.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = free_port();
        std::string const options = "-p " + std::to_string(m_port) + " -k " + m_dir.string()
            + " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
        m_running = run_program({ (m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string(), "-l",
                                  (m_dir / "server.log").string(), "-w", "-t", "60", "-o", options, "start" },
                                log)
            == 0;
    }
    if (!m_running) {
        why = "pg_ctl start failed; see " + (m_dir / "server.log").string();
        return false;
    }
    return true;
}

void PostgresInstance::stop()
{
    if (m_running) {
        run_program({ (m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string(), "-m", "immediate", "-w", "stop" },
                    m_dir / "postgres.log");
        m_running = false;
    }
}

PostgresInstance::~PostgresInstance()
{
    stop();
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

std::string PostgresInstance::uri(std::string const& database) const
{
    return "postgresql://lumora@127.0.0.1:" + std::to_string(m_port) + "/" + database;
}

bool PostgresInstance::execute(std::string const& database, std::string const& sql)
{
    Connection connection(PQconnectdb(uri(database).c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        return false;
    }
    PGresult* result = PQexec(connection.get(), sql.c_str());
    auto const status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PostgresInstance::query_value(std::string const& database, std::string const& sql)
{
    Connection connection(PQconnectdb(uri(database).c_str()));
    PGresult* result = PQexec(connection.get(), sql.c_str());
    std::string value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
        value = PQgetvalue(result, 0, 0);
    }
    PQclear(result);
    return value;
}

std::size_t PostgresInstance::times_logged(std::string const& text) const
{
    std::ifstream log(m_dir / "server.log");
    std::string const all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

std::string PostgresInstance::fresh_database()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++m_next_database);
    if (!execute("postgres", "CREATE DATABASE " + name)) {
        std::fprintf(stderr, "PostgresInstance: cannot make database %s\n", name.c_str());
    }
    return name;
}

void PostgresInstance::drop_connections(std::string const& database)
{
    execute(database,
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database
                + "' AND pid <> pg_backend_pid()");
}

}
