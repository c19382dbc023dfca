// The category section end to end: the real program plays a script against lumora-server with a
// seeded collection, and the scene dumps it writes are read back.
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// A child process started with an argument vector (no shell); killed and reaped when it goes.
class Child {
public:
    Child(std::vector<std::string> args, fs::path const& output)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Sound on, as people run it, through SDL's dummy audio driver.
        std::vector<std::string> env_text { "SDL_AUDIODRIVER=dummy" };
        for (char** e = environ; *e; ++e)
            env_text.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

    bool started() const { return m_pid > 0; }
    // The exit status, or -1 when it did not end in time (then it is killed).
    int wait(std::chrono::seconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

std::string read_all(fs::path const& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One line of a scene dump.
struct DumpLine {
    std::size_t depth = 0;
    std::string name;
    bool active = false;
    std::string text;
};

std::vector<DumpLine> parse_dump(std::string const& dump)
{
    std::vector<DumpLine> out;
    std::istringstream in(dump);
    static std::regex const text_part(R"( text="((?:[^"\\]|\\.)*)\")");
    for (std::string line; std::getline(in, line);) {
        DumpLine d;
        d.depth = line.find_first_not_of(' ') / 2;
        auto shown_at = line.find(" shown=");
        d.name = line.substr(d.depth * 2, shown_at - d.depth * 2);
        d.active = line.find(" active=1") != std::string::npos;
        std::smatch m;
        if (std::regex_search(line, m, text_part))
            d.text = m[1];
        out.push_back(d);
    }
    return out;
}

// The first active category tile's count line: "12 Wallpapers" gives 12.
int first_tile_count(std::vector<DumpLine> const& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].name != "CategoryTile" || !lines[i].active)
            continue;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j) {
            if (lines[j].name == "Count" && lines[j].depth == lines[i].depth + 1)
                return std::stoi(lines[j].text);
        }
    }
    return -1;
}

// Active cells directly in the two home grid containers.
int home_tiles(std::vector<DumpLine> const& lines)
{
    int tiles = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].name != "HomeResimKonum" && lines[i].name != "HomeResimKonumAZ")
            continue;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j)
            tiles += lines[j].depth == lines[i].depth + 1 && lines[j].active ? 1 : 0;
    }
    return tiles;
}

TEST(EndToEnd, CategoryTileFillsTheHomeGridWithAsManyPicturesAsItsCountLineSays)
{
    fs::path const bin = LUMORA_BINARY_DIR;
    fs::path const app = bin / "lumora";
    fs::path const server = bin / "lumora-server";
    if (!fs::exists(app) || !fs::exists(server))
        GTEST_SKIP() << "needs " << app << " and " << server << " built in the same build folder";

    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    std::string const root = (dir / "root").string();
    std::string const db = (dir / "db.sqlite").string();
    {
        Child seed({ server.string(), "seed", "--root", root, "--db", db, "--collection", "Lumora", "--pictures", "60" },
                   dir / "seed.log");
        ASSERT_TRUE(seed.started());
        ASSERT_EQ(seed.wait(std::chrono::seconds(120)), 0) << read_all(dir / "seed.log");
    }

    Child serving({ server.string(), "serve", "--root", root, "--db", db, "--listen", "127.0.0.1:0" }, dir / "server.log");
    ASSERT_TRUE(serving.started());
    std::string port;
    static std::regex const listening(R"(listening on 127\.0\.0\.1 port (\d+))");
    for (int i = 0; i < 500 && port.empty(); ++i) {
        std::smatch m;
        std::string log = read_all(dir / "server.log");
        if (std::regex_search(log, m, listening))
            port = m[1];
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(port.empty()) << read_all(dir / "server.log");

    std::string script = read_all(fs::path(LUMORA_SOURCE_DIR) / "tests/search/category_tap.script");
    for (auto at = script.find("@DIR@"); at != std::string::npos; at = script.find("@DIR@"))
        script.replace(at, 5, dir.path().string());
    fs::path const walk = dir.write("walk.script", script);

    std::string const address = "http://127.0.0.1:" + port;
    Child run({ app.string(), "--headless", "--server", address, "--probe", address + "/probe", "--data-dir",
                (dir / "data").string(), "--cache-dir", (dir / "cache").string(), "--script", walk.string() },
              dir / "app.log");
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.wait(std::chrono::seconds(90)), 0) << read_all(dir / "app.log");

    int const count = first_tile_count(parse_dump(dir.read("categories.txt")));
    ASSERT_GT(count, 0) << dir.read("categories.txt");
    EXPECT_EQ(home_tiles(parse_dump(dir.read("home.txt"))), count) << dir.read("home.txt");
}

}
}
