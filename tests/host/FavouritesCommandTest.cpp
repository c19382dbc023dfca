// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// `lumora favourites export` and `import`, run as a person runs them, against a catalog served on
// 127.0.0.1; and the liked grid that an imported file gives.
#include "ChildProcess.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"

#include "protocol/CatalogRecords.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Outcome = ChildProcess::Ran;

// A catalog of pictures 1 to 10 for the phone set.
class FavouritesCommand : public ::testing::Test {
protected:
    // Both replies must be in place before a test starts the program, which is given this server's
    // address for its catalog and its probe. The identifiers 1 to 10 decide what an import
    // accepts: 9 is known, 42 is not.
    void SetUp() override
    {
        protocol::CatalogWriter catalog;
        for (std::int32_t id = 1; id <= 10; ++id)
            catalog.add(id, "", "", 0, "Sea", "Sky", "");
        server.reply("GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", 200, catalog.take());
        server.reply("GET", "/probe", 204, "");
    }

    // Runs the real program to its end and returns its exit status and output. The data argument
    // names a folder under the temporary one, so "a" and "b" act as two separate installations,
    // while the cache and configuration folders are shared by the runs of a test.
    Outcome run(std::vector<std::string> args, std::string const& data)
    {
        std::vector<std::string> argv = { (fs::path(LUMORA_BINARY_DIR) / "lumora").string() };
        argv.insert(argv.end(), args.begin(), args.end());
        // These go after the caller's arguments, so each subcommand has to accept them in that
        // place, even behind --help.
        std::vector<std::string> flags { "--server",   server.base_url(),     "--probe",     server.url("probe"),
                                         "--data-dir", (dir / data).string(), "--cache-dir", (dir / "cache").string() };
        argv.insert(argv.end(), flags.begin(), flags.end());
        ChildProcess::Options options;
        options.argv = argv;
        // Keeps the run away from the configuration of whoever runs the tests, and from a real
        // sound device.
        options.env = { { "XDG_CONFIG_HOME", (dir / "config").string() }, { "SDL_AUDIODRIVER", "dummy" } };
        // Without these two variables the program finds no X11 or Wayland session to open a window
        // in, even when the tests run on a desktop.
        options.unset_env = { "DISPLAY", "WAYLAND_DISPLAY" };
        options.output_file = dir / "out.log";
        return ChildProcess::run(options, 60s);
    }

    lumora::testing::TempDir dir;
    lumora::testing::StubHttpServer server;
};

TEST_F(FavouritesCommand, ExportThenImportIntoAFreshFolderGivesTheSameLikedGrid)
{
    // The stored list is a bare array in the order of liking. It is unsorted on purpose, so that a
    // step which sorted it would show in the comparisons below.
    dir.write("a/Favori.json", "[5,3,9]");
    std::string file = (dir / "mine.json").string();
    Outcome exported = run({ "favourites", "export", file }, "a");
    ASSERT_EQ(exported.status, 0) << exported.output;
    // The exported document wraps the same array with the collection and set it belongs to, which
    // an import checks before it takes anything.
    EXPECT_EQ(dir.read("mine.json"), R"({"collection":"Lumora","set":"Phone","identifiers":[5,3,9]})");

    Outcome imported = run({ "favourites", "import", file }, "b");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("Imported 3 favourites into the Phone set"), std::string::npos) << imported.output;
    EXPECT_EQ(dir.read("b/Favori.json"), "[5,3,9]");

    // The app on the new folder shows those three in its liked section, in that order.
    dir.write("liked.script", "wait 2\ntap LikedButton\nwait 1\ndump " + (dir / "tree.txt").string() + "\n");
    Outcome app = run({ "--headless", "--script", (dir / "liked.script").string() }, "b");
    ASSERT_EQ(app.status, 0) << app.output;
    std::string tree = dir.read("tree.txt");
    auto liked = tree.find("Begenilenler ");
    ASSERT_NE(liked, std::string::npos) << tree;
    // Each search starts at the liked section, so the same picture listed earlier in the dump does
    // not count. The space before the number keeps 5 from matching the end of a longer number such
    // as 15.
    std::size_t five = tree.find(" 5 shown=1 active=1", liked), three = tree.find(" 3 shown=1 active=1", liked),
                nine = tree.find(" 9 shown=1 active=1", liked);
    // These checks must come before the order is compared: a missing entry gives npos, the largest
    // value, and would pass as coming last.
    ASSERT_NE(five, std::string::npos) << tree;
    ASSERT_NE(three, std::string::npos) << tree;
    ASSERT_NE(nine, std::string::npos) << tree;
    EXPECT_LT(five, three);
    EXPECT_LT(three, nine);
}

TEST_F(FavouritesCommand, ImportMergesSkipsUnknownPicturesAndRefusesGarbageUntouched)
{
    dir.write("b/Favori.json", "[3,7]");
    dir.write("theirs.json", R"({"collection":"Lumora","set":"Phone","identifiers":[7,5,42,9]})");
    Outcome merged = run({ "favourites", "import", (dir / "theirs.json").string() }, "b");
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find("Imported 2 favourites (1 already there, 1 not in this collection)"),
              std::string::npos)
        << merged.output;
    // The stored 3 and 7 keep their places and the new ones follow in the file's order. Of 7, 5,
    // 42 and 9, the 7 is there already and 42 is not in the catalog, so 5 and 9 are added.
    EXPECT_EQ(dir.read("b/Favori.json"), "[3,7,5,9]");

    struct Case {
        char const* name;
        std::string content;
        char const* says;
    };
    // The first text is split after \x7f because a hex escape takes every hex digit that follows,
    // and the E of ELF is one. In the last case the position in the message counts from zero, so
    // -4 is identifier 1.
    Case const cases[] {
        { "garbage",
          "\x7f"
          "ELF\x02\x01 not json",
          "is not a favourites file: not JSON" },
        { "another collection", R"({"collection":"Other","set":"Phone","identifiers":[1]})", "collection \"Other\"" },
        { "a bad identifier", R"({"collection":"Lumora","set":"Phone","identifiers":[1,-4]})", "identifier 1 (-4)" },
    };
    for (auto const& c : cases) {
        dir.write("bad.json", c.content);
        Outcome refused = run({ "favourites", "import", (dir / "bad.json").string() }, "b");
        EXPECT_EQ(refused.status, 1) << c.name << ": " << refused.output;
        EXPECT_NE(refused.output.find(c.says), std::string::npos) << c.name << ": " << refused.output;
        EXPECT_NE(refused.output.find("nothing was changed"), std::string::npos) << c.name;
        // The list is still the merged one from above. In the last case the valid 1 before the bad
        // entry is not added either, so a file is taken whole or not at all.
        EXPECT_EQ(dir.read("b/Favori.json"), "[3,7,5,9]") << c.name;
    }

    // With no catalog to check against, nothing is imported either.
    server.reply("GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", 503, "");
    // The earlier import used the same cache folder while the catalog was being served, and this
    // one still fails: an import does not fall back on what an earlier run fetched.
    Outcome offline = run({ "favourites", "import", (dir / "theirs.json").string() }, "b");
    EXPECT_EQ(offline.status, 1) << offline.output;
    EXPECT_NE(offline.output.find("could not be fetched"), std::string::npos) << offline.output;
}

// An export destroys nothing: a file there stays until --force, and keeps its permissions when
// replaced; links, FIFOs, devices, folders, the app's own files and paths into missing folders
// are refused even with --force.
TEST_F(FavouritesCommand, ExportNeverDestroysWhatIsThere)
{
    dir.write("a/Favori.json", "[5,3]");
    std::string const document = R"({"collection":"Lumora","set":"Phone","identifiers":[5,3]})";
    fs::path const theirs = dir.write("theirs.json", "from another machine");
    ::chmod(theirs.c_str(), 0600);
    Outcome kept = run({ "favourites", "export", theirs.string() }, "a");
    EXPECT_EQ(kept.status, 1) << kept.output;
    EXPECT_NE(kept.output.find("exists already; add --force to replace it"), std::string::npos) << kept.output;
    EXPECT_EQ(dir.read("theirs.json"), "from another machine");
    Outcome forced = run({ "favourites", "export", theirs.string(), "--force" }, "a");
    ASSERT_EQ(forced.status, 0) << forced.output;
    EXPECT_EQ(dir.read("theirs.json"), document);
    struct stat info { };
    ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
    // The mask keeps the permission bits along with set-user-ID, set-group-ID and sticky, and
    // drops the file type. A replacement created with default permissions would normally be
    // readable by others and fail here.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // One file is the target of both links, so a write through either of them would show in its
    // content.
    fs::path const target = dir.write("target.json", "the link's target");
    fs::create_symlink(target, dir / "link.json");
    fs::create_hard_link(target, dir / "hard.json");
    // Nobody reads from this FIFO. A plain open for writing would block, so the export has to look
    // at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.json");
    struct Case {
        char const* name;
        fs::path path;
        char const* says;
    } const cases[] {
        { "a symbolic link", dir / "link.json", "is not a regular file" },
        { "a hard link", dir / "hard.json", "has other names (hard links)" },
        { "a FIFO", dir / "fifo", "is not a regular file" },
        { "a device", "/dev/null", "is not a regular file" },
        { "a folder", dir / "folder.json", "is not a regular file" },
        { "a missing folder", dir / "nowhere/out.json", "is in a folder that does not exist" },
        { "the app's own favourites", dir / "a/Favori.json", "is in the app's own folder" },
        { "the app's cache", dir / "cache/out.json", "is in the app's own folder" },
    };
    // The folder has to exist for the cache case to be refused for the reason it names and not as
    // a path into a missing folder.
    fs::create_directories(dir / "cache");
    for (auto const& c : cases) {
        // With --force on every case, the refusal cannot come from the check for an existing file.
        Outcome o = run({ "favourites", "export", c.path.string(), "--force" }, "a");
        EXPECT_EQ(o.status, 1) << c.name << ": " << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << c.name << ": " << o.output;
    }
    EXPECT_EQ(dir.read("target.json"), "the link's target");
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    // The two names are target.json and hard.json; a symbolic link does not count. Replacing
    // hard.json by renaming a new file over it would leave one.
    EXPECT_EQ(fs::hard_link_count(target), 2u);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(dir.read("a/Favori.json"), "[5,3]");
    EXPECT_FALSE(fs::exists(dir / "cache/out.json"));
}

// A file to import far larger than any favourites document (sparse: it takes no disk) is refused
// from its size, before it is read.
TEST_F(FavouritesCommand, ImportRefusesAFileTooLargeForItsKind)
{
    dir.write("b/Favori.json", "[3]");
    fs::path const huge = dir.write("huge.json", "");
    // The size is 3 times 2^30, or 3221225472 bytes, which does not fit a 32-bit int, hence the
    // wide type. The limit in the message, 16777216, is 16 MiB.
    fs::resize_file(huge, std::uintmax_t { 3 } << 30);
    Outcome o = run({ "favourites", "import", huge.string() }, "b");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("too large (3221225472 bytes, at most 16777216)"), std::string::npos) << o.output;
    EXPECT_EQ(dir.read("b/Favori.json"), "[3]");
}

// Every command and subcommand answers --help with its help and status 0, and nothing else: an
// export asked for help writes no file named "--help".
TEST_F(FavouritesCommand, HelpIsAnsweredAtEveryLevel)
{
    struct Case {
        std::vector<std::string> args;
        char const* says;
    };
    Case const cases[] {
        { { "--help" }, "Subcommands:" },
        { { "favourites", "--help" }, "Usage: lumora favourites" },
        { { "favourites", "export", "--help" }, "Usage: lumora favourites export" },
        { { "favourites", "import", "--help" }, "Usage: lumora favourites import" },
        { { "rotate", "--help" }, "Usage: lumora rotate" },
    };
    for (auto const& c : cases) {
        Outcome help = run(c.args, "a");
        EXPECT_EQ(help.status, 0) << c.says << ": " << help.output;
        EXPECT_NE(help.output.find(c.says), std::string::npos) << help.output;
        EXPECT_FALSE(fs::exists("--help")) << c.says;
    }
    Outcome listed = run({ "--help" }, "a");
    // The line break and two spaces in front, with the space behind, match a command only as an
    // entry of the list, not as a word inside a sentence.
    for (char const* command : { "rotate", "favourites" })
        EXPECT_NE(listed.output.find(std::string("\n  ") + command + " "), std::string::npos) << listed.output;
    Outcome bare = run({ "favourites" }, "a");
    // A command line that lacks its subcommand ends with 2, while a refused import or export ends
    // with 1.
    EXPECT_EQ(bare.status, 2) << bare.output;
    EXPECT_NE(bare.output.find("lumora favourites: say export or import"), std::string::npos) << bare.output;
}

}

}
