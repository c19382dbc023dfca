#include "search/CatalogServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumora::testing {

namespace fs = std::filesystem;

namespace {

// Runs a program to its end; its output goes to `output`. The exit status, or -1.
int run(std::vector<std::string> args, fs::path const& output)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The sample collection, drawn once for the whole test program.
struct Seeded {
    TempDir dir;
    bool ok = false;
    std::string error;

    fs::path root() const { return dir / "root"; }
    fs::path db() const { return dir / "db.sqlite"; }

    Seeded()
    {
        fs::path log = dir / "seed.log";
        int status = run({ CatalogServer::binary().string(), "seed", "--root", root().string(), "--db", db().string(),
                           "--collection", "Lumora", "--pictures", "60" },
                         log);
        ok = status == 0;
        if (!ok) {
            std::ifstream in(log);
            error = "lumora-server seed failed (status " + std::to_string(status) + "): "
                    + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
};

Seeded const& seeded()
{
    static Seeded const collection;
    return collection;
}

}

fs::path CatalogServer::binary() { return fs::path(LUMORA_BINARY_DIR) / "lumora-server"; }

CatalogServer::CatalogServer(std::optional<std::string> token) { start(token); }

CatalogServer::~CatalogServer() { stop(); }

void CatalogServer::start(std::optional<std::string> const& token)
{
    if (!fs::exists(binary())) {
        m_error = binary().string() + " is not built (build the lumora-server target first)";
        return;
    }
    Seeded const& collection = seeded();
    if (!collection.ok) {
        m_error = collection.error;
        return;
    }
    std::error_code ec;
    fs::copy_file(collection.db(), m_dir / "db.sqlite", ec);
    if (ec) {
        m_error = "cannot copy the store: " + ec.message();
        return;
    }
    std::vector<std::string> args { binary().string(), "serve", "--listen", "127.0.0.1:0", "--root", collection.root().string(),
                                    "--db", (m_dir / "db.sqlite").string() };
    if (token) {
        fs::path file = m_dir.write("token", *token + "\n");
        args.push_back("--maintainer-token-file");
        args.push_back(file.string());
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment's token would stand in for a missing token file.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "LUMORA_MAINTAINER_TOKEN=", 24) != 0)
            envp.push_back(*e);
    }
    envp.push_back(nullptr);

    int err_pipe[2] { -1, -1 };
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string access = (m_dir / "access.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, access.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    m_stderr = err_pipe[0];
    if (rc != 0) {
        m_pid = -1;
        m_error = "cannot start lumora-server: " + std::string(std::strerror(rc));
        return;
    }

    // "lumora-server: listening on 127.0.0.1 port N" on standard error.
    std::string said;
    std::regex const listening("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p { m_stderr, POLLIN, 0 };
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[512];
        ssize_t n = ::read(m_stderr, buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
        std::smatch match;
        if (std::regex_search(said, match, listening)) {
            m_url = "http://127.0.0.1:" + match[1].str() + "/";
            return;
        }
    }
    m_error = "lumora-server named no port: " + said;
}

void CatalogServer::stop()
{
    if (m_pid > 0) {
        // It finishes what is under way and ends; one that does not within 5 s is killed.
        ::kill(m_pid, SIGTERM);
        int status = 0;
        for (int waited = 0; ::waitpid(m_pid, &status, WNOHANG) == 0; waited += 20) {
            if (waited == 5000)
                ::kill(m_pid, SIGKILL);
            ::poll(nullptr, 0, 20);
        }
        m_pid = -1;
    }
    if (m_stderr >= 0) {
        ::close(m_stderr);
        m_stderr = -1;
    }
}

std::vector<std::string> CatalogServer::access_log() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_dir / "access.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t CatalogServer::count(std::string_view start) const
{
    std::size_t n = 0;
    for (auto const& line : access_log())
        n += line.starts_with(start) ? 1 : 0;
    return n;
}

}
