// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The sections end to end: lumora-server with a seeded collection on 127.0.0.1, the real program
// headless playing a script (popular, random twice, swipes back to home), and the scene as its tree
// dumps show it after each step.
#include "usecases/ScriptRequest.h"
#include "platform/net/WebClient.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TreeDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the real server and the real program as separate processes and judges the program only by
// its exit status and the tree dumps it writes. The test seeds a collection, starts the server,
// asks it for its ranking, writes a script of taps and drags and waits for the program to play it
// to the end. Only then are the dumps read back as flat node lists and compared with the ranking
// and the expected section. The ranking is fetched before the program starts, so the expected
// order comes from the server and not from a fixed list.
fs::path const binaries = LUMORA_BINARY_DIR;
// The size of the seeded collection; the ranking length, the count in the script's wait-log and
// the size of a random draw (24 / 2 = 12) all follow from it.
int const pictures = 24;

// A program started by the test, its standard output and error in a file; killed if the test
// leaves it running.
class Program {
public:
    Program(std::vector<std::string> const& argv, fs::path const& output, std::vector<std::string> const& extra_env)
    {
        // The extra variables go in front of the inherited ones, so a lookup that scans from the
        // start meets the test's HOME before the user's.
        std::vector<std::string> env_text(extra_env);
        for (char** e = environ; *e; ++e)
            env_text.emplace_back(*e);
        // These arrays point into argv and env_text, so both must stay unchanged until the spawn;
        // growing env_text now could move its strings.
        std::vector<char*> args, env;
        for (auto const& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of each array by its null pointer.
        args.push_back(nullptr);
        for (auto const& e : env_text)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output is opened first and error is then duplicated from it. In the other order, error
        // would stay on the test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The first argument is used as the path as it stands, without a search through PATH. A
        // failed spawn leaves -1, which started(), wait() and the destructor take as "no process".
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        // A stored status means the process was already reaped and its number may belong to
        // another one, so it must not be signalled. Otherwise the kill is followed by a blocking
        // wait, so that no zombie is left.
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and reap the same process a second time.
    Program(Program const&) = delete;
    Program& operator=(Program const&) = delete;

    bool started() const { return m_pid > 0; }
    // The exit status once it has ended within the time.
    std::optional<int> wait(std::chrono::milliseconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_status && m_pid > 0) {
            int status = 0;
            // WNOHANG returns 0 while the process runs, which leads on to the deadline check and a
            // short sleep. An end by signal is reported the way shells do it: signal 9 gives 137.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else if (std::chrono::steady_clock::now() > deadline)
                break;
            else
                std::this_thread::sleep_for(20ms);
        }
        // Empty after a timeout or a failed spawn; an empty optional never equals 0, so the
        // caller's comparison fails in those cases too.
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// A file that cannot be opened gives an empty string, so this can be used inside failure messages.
std::string read_text(fs::path const& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Node = DumpNode;

// Returns the first node of that name. A missing one is recorded as a failure and a default node
// is returned, so the remaining checks still run.
Node find(std::vector<Node> const& nodes, std::string const& name)
{
    for (auto const& n : nodes) {
        if (n.name == name)
            return n;
    }
    ADD_FAILURE() << name << " is not in the dump";
    return {};
}

// The names of the active children of a grid, in order.
std::vector<std::string> shown_cells(std::vector<Node> const& nodes, std::string const& grid)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name != grid)
            continue;
        // The dump lists a parent before its descendants, so the subtree ends at the first node
        // that is no deeper than the grid. For a grid at depth 3, nodes at depth 4 are its cells
        // and those at depth 5 are parts of a cell, which are skipped.
        for (std::size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j) {
            if (nodes[j].depth == nodes[i].depth + 1 && nodes[j].active)
                names.push_back(nodes[j].name);
        }
    }
    return names;
}

// Joins the active panels with "+", so comparing the result with a single name also proves that no
// other panel is active: two would give "Home+Popular".
std::string active_sections(std::vector<Node> const& nodes)
{
    std::string out;
    for (char const* s : { "Category", "Home", "Popular", "Random", "Begenilenler" }) {
        if (find(nodes, s).active)
            out += (out.empty() ? "" : "+") + std::string(s);
    }
    return out;
}

// The server's popular list, asked for directly.
std::vector<std::string> server_ranking(std::string const& server)
{
    net::WebClient web;
    auto request
        = ScriptRequest("PopuplerTumResimler.php", "Lumorafull").field("toplamResim", pictures).send(web, server);
    // Nothing moves the transfer forward except poll(), so the loop drives it until it is done or
    // ten seconds have passed.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->done() && std::chrono::steady_clock::now() < deadline)
        web.poll(20ms);
    // The last piece of the split reply is not an identifier and is dropped: 24 pictures come as
    // 25 pieces. The caller's size check catches a short or late reply.
    std::vector<std::string> ids = ScriptRequest::split_reply(request->text());
    if (!ids.empty())
        ids.pop_back();
    return ids;
}

TEST(SectionsEndToEnd, PopularRandomTwiceAndSwipesBackToHome)
{
    fs::path const server_program = binaries / "lumora-server";
    fs::path const app_program = binaries / "lumora";
    ASSERT_TRUE(fs::exists(server_program) && fs::exists(app_program))
        << "build the targets lumora and lumora-server first (" << binaries << ")";

    TempDir dir;
    fs::path const root = dir / "collection" / "root";
    fs::path const db = dir / "collection" / "lumora.sqlite";
    // Only the parent folder is made here; root itself is left to the seeding.
    fs::create_directories(root.parent_path());
    // Without 4K originals (the sections never open one): many times quicker.
    ASSERT_EQ(ServerProcess::seed(root, db, pictures, dir / "seed.log", false), 0) << read_text(dir / "seed.log");
    ServerProcess::Options options;
    options.root = root;
    options.db = db;
    std::string why;
    auto server = ServerProcess::serve(options, why);
    ASSERT_TRUE(server) << why;
    std::string const address = server->url();
    auto const ranking = server_ranking(address);
    ASSERT_EQ(ranking.size(), static_cast<std::size_t>(pictures));

    fs::path const out = dir / "out";
    fs::create_directories(out);
    auto dump = [&](char const* name) { return "dump " + (out / name).string() + "\n"; };
    std::ostringstream script;
    // The sections lie in the order category, home, popular, random, and a drag to the right goes
    // one back. The pauses of 0.8 s between drags outlast the half-second lock after a swipe; a
    // drag within it would be ignored.
    script << "# the catalog comes first: the popular list is asked for once it is there\n"
           << "wait 3\n"
           << "tap PopularButton\n"
           << "wait-log " << pictures << "\n"
           << "wait 1\n"
           << dump("popular.txt") << "tap RandomButton\n"
           << "wait 1\n"
           << dump("random1.txt") << "# to popular and back into random by swipes: a new draw\n"
           << "drag Sections 300 0\n"
           << "wait 0.8\n"
           << "drag Sections -300 0\n"
           << "wait 1\n"
           << dump("random2.txt") << "# and on to home\n"
           << "drag Sections 300 0\n"
           << "wait 0.8\n"
           << "drag Sections 300 0\n"
           << "wait 1.5\n"
           << dump("home.txt");
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the program starts.
    std::ofstream(dir / "sections.script") << script.str();

    fs::path const home = dir / "home";
    // Data, cache, home and configuration all lie in the temporary folder, so the user's own
    // settings neither affect the run nor get changed.
    Program app({ app_program, "--headless", "--server", address, "--data-dir", (dir / "data").string(), "--cache-dir",
                  (dir / "cache").string(), "--script", (dir / "sections.script").string() },
                dir / "app.log",
                { "LUMORA_ASSETS=" + (fs::path(LUMORA_SOURCE_DIR) / "assets").string(), "HOME=" + home.string(),
                  "XDG_CONFIG_HOME=" + (home / "config").string(), "SDL_AUDIODRIVER=dummy" });
    ASSERT_TRUE(app.started());
    ASSERT_EQ(app.wait(120s), 0) << read_text(dir / "app.log");

    auto const popular = read_dump(out / "popular.txt");
    EXPECT_EQ(active_sections(popular), "Popular");
    // Compares names and order at once; a cell still called "Cell" would break the match.
    EXPECT_EQ(shown_cells(popular, "PopilerResimKonum"), ranking) << "the server's order, every picture loaded";
    EXPECT_NEAR(find(popular, "cubukEfekt").centre_x(), find(popular, "EfektPopiler").centre_x(), 1);

    // Half the collection each time, distinct, and the cells in view named by their pictures.
    std::vector<std::vector<std::string>> draws;
    for (char const* file : { "random1.txt", "random2.txt" }) {
        SCOPED_TRACE(file);
        auto const random = read_dump(out / file);
        EXPECT_EQ(active_sections(random), "Random");
        EXPECT_NEAR(find(random, "cubukEfekt").centre_x(), find(random, "EfektRandom").centre_x(), 1);
        auto cells = shown_cells(random, "RandomResimKonum");
        EXPECT_EQ(cells.size(), static_cast<std::size_t>(pictures / 2));
        std::vector<std::string> named;
        // Cells that kept the name "Cell" show no loaded picture yet; they count towards the 12
        // but cannot be checked by identifier.
        for (auto const& c : cells) {
            if (c != "Cell")
                named.push_back(c);
        }
        EXPECT_GE(named.size(), 6u);
        // A set drops duplicates, so equal sizes mean that no picture was drawn twice.
        EXPECT_EQ(std::set<std::string>(named.begin(), named.end()).size(), named.size());
        for (auto const& id : named)
            EXPECT_NE(std::find(ranking.begin(), ranking.end(), id), ranking.end()) << id;
        draws.push_back(named);
    }
    // The comparison includes order, so the same pictures in another arrangement count as a new
    // draw.
    EXPECT_NE(draws[0], draws[1]) << "each entry draws again";

    auto const back = read_dump(out / "home.txt");
    EXPECT_EQ(active_sections(back), "Home");
    EXPECT_NEAR(find(back, "cubukEfekt").centre_x(), find(back, "EfektHome").centre_x(), 1);
    EXPECT_FALSE(find(back, "Select").active) << "the swipe hint is put away by the first swipe";
}

}
}
