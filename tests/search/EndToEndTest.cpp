// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The category section end to end: the real program plays a script against lumora-server with a
// seeded collection, and the scene dumps it writes are read back.
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// Runs the app to its end; its output goes to `output`. The exit status, or -1.
int run_to_end(std::vector<std::string> argv, fs::path const& output, std::chrono::seconds limit)
{
    ChildProcess::Options options;
    options.argv = std::move(argv);
    options.output_file = output;
    // Sound on, as people run it, through SDL's dummy audio driver.
    options.env = { { "SDL_AUDIODRIVER", "dummy" } };
    std::string why;
    // The reason text stays local, so a program that cannot be started reports -1 just as a failed
    // wait does.
    auto child = ChildProcess::start(options, why);
    if (!child)
        return -1;
    // An empty result from the wait becomes -1, which keeps it apart from the 0 the test expects
    // of a clean exit.
    return child->wait(limit).value_or(-1);
}

// A file that cannot be opened gives an empty string rather than an error, so the failure messages
// below can print a log that was never written.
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

// Turns the indented dump into a flat list in file order. The tree survives only in `depth`: a
// node's descendants are the lines after it, up to the first one that is no deeper.
std::vector<DumpLine> parse_dump(std::string const& dump)
{
    std::vector<DumpLine> out;
    std::istringstream in(dump);
    // The pattern steps over backslash escapes, so an escaped quote does not end the text early;
    // the captured text keeps its backslashes. The closing quote is escaped because a bare one
    // after the parenthesis would end the raw string.
    static std::regex const text_part(R"( text="((?:[^"\\]|\\.)*)\")");
    for (std::string line; std::getline(in, line);) {
        DumpLine d;
        // Two spaces make one level: a name that starts after four spaces has depth 2, and its
        // text is cut from column 4.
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
        // Hidden tiles are passed over. An active tile without a count line of its own does not
        // end the search either; the next tile is tried, and -1 means none had one.
        if (lines[i].name != "CategoryTile" || !lines[i].active)
            continue;
        // The walk stays inside this tile: the first line at the tile's depth or above belongs to
        // something else.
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
        // Only lines exactly one level below the container count, so the parts inside a cell do
        // not add to the number of cells.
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
    // Set before the app is started, so that it looks for its configuration under the temporary
    // folder and not in that of whoever runs the tests.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    std::string const root = (dir / "root").string();
    std::string const db = (dir / "db.sqlite").string();
    // Seeding has to be over before the server opens the same root and database. Its log is
    // printed when the exit status is not 0.
    ASSERT_EQ(ServerProcess::seed(root, db, 60, dir / "seed.log", false), 0) << read_all(dir / "seed.log");
    std::string why;
    ServerProcess::Options options;
    options.root = root;
    options.db = db;
    auto serving = ServerProcess::serve(options, why);
    ASSERT_TRUE(serving) << why;

    std::string script = read_all(fs::path(LUMORA_SOURCE_DIR) / "tests/search/category_tap.script");
    // The script's placeholders become the temporary folder, which is how its dumps end up where
    // the test reads them. The search restarts from the front after each replacement, and 5 is the
    // length of the placeholder.
    for (auto at = script.find("@DIR@"); at != std::string::npos; at = script.find("@DIR@"))
        script.replace(at, 5, dir.path().string());
    fs::path const walk = dir.write("walk.script", script);

    // The port is known only once the server runs, so the address is put together here and not
    // fixed in advance.
    std::string const address = "http://127.0.0.1:" + std::to_string(serving->port());
    ASSERT_EQ(
        run_to_end({ app.string(), "--headless", "--server", address, "--probe", address + "/probe", "--data-dir",
                     (dir / "data").string(), "--cache-dir", (dir / "cache").string(), "--script", walk.string() },
                   dir / "app.log", std::chrono::seconds(90)),
        0)
        << read_all(dir / "app.log");

    // The count must be above zero before the two are compared: a missing tile gives -1, and a
    // count of 0 would agree with an empty home grid.
    int const count = first_tile_count(parse_dump(dir.read("categories.txt")));
    ASSERT_GT(count, 0) << dir.read("categories.txt");
    EXPECT_EQ(home_tiles(parse_dump(dir.read("home.txt"))), count) << dir.read("home.txt");
}

}
}
