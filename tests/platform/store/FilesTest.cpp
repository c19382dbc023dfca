// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Files.h"

#include "support/DiskFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::store {
namespace {

using lumora::testing::FileSizeLimit;
using lumora::testing::TempDir;

// Exercises whole-file reads and writes against real folders, including disk faults, leftovers of
// dead processes and things that are not regular files. Most tests set up a temporary folder, make
// one call, then check both the returned error and what is left on disk. This helper supplies the
// second half: a sorted list of names, where a leftover temporary shows up as an extra entry.
// Sorting matters because directory iteration has no set order.
std::vector<std::string> names_in(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicWrite, ReplacesTheFileAndCreatesItsFolder)
{
    TempDir dir;
    // Neither a nor a/b exists yet, so the first write has to create both levels.
    auto const path = dir / "a/b/prefs.json";
    ASSERT_TRUE(write_file_atomic(path, "first").ok());
    ASSERT_TRUE(write_file_atomic(path, "second").ok());
    EXPECT_EQ(read_file(path).value(), "second");
    EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string> { "prefs.json" }) << "no temporary file stays behind";

    // Zero bytes in the middle and at the end would be lost if the content were handled as a C
    // string, which would stop after the first byte.
    std::vector<std::uint8_t> const bytes { 0x89, 0, 'P', 0xFF, 0 };
    ASSERT_TRUE(write_file_atomic(dir / "blob.bin", bytes).ok());
    std::string const back = read_file(dir / "blob.bin").value();
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), bytes);
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    auto const path = dir.write("Favori.json", "[12,30]");
    {
        // The write needs 4096 bytes and the limit is 16, so it fails after the target already
        // exists. The inner block keeps the limit away from the checks that follow.
        FileSizeLimit limit(16);
        auto const result = write_file_atomic(path, std::string(4096, 'x'));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), FileError::DiskFull);
    }
    EXPECT_EQ(read_file(path).value(), "[12,30]");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "Favori.json" });
}

TEST(AtomicWrite, AFolderThatTakesNoWritesIsReadOnly)
{
    TempDir dir;
    auto const folder = lumora::testing::read_only_folder(dir.path());
    EXPECT_EQ(write_file_atomic(folder / "Favori.json", "[1]").error(), FileError::ReadOnly);
    EXPECT_EQ(to_string(FileError::ReadOnly), "read-only");
    EXPECT_EQ(to_string(FileError::DiskFull), "the disk is full");
}

// A name counts as a leftover only with a leading dot and a numeric process id after ".tmp-", and
// only if that process is gone. Removing a live process's file would break a write still in
// progress.
TEST(StaleTemporaries, OnlyThoseOfProcessesThatAreGoneAreRemoved)
{
    TempDir dir;
    std::string const dead = std::to_string(lumora::testing::dead_process_id());
    std::string const alive = std::to_string(::getpid());
    // Three of the seven names qualify. The others stay because the id is this running process,
    // "x1" is not a number, there is no temporary suffix, or the leading dot is missing.
    for (std::string const& name :
         std::vector<std::string> { ".Favori.json.tmp-" + dead + "-3", ".prefs.json.tmp-" + dead + "-0",
                                    ".background.png.tmp-" + dead + "-a1B2c3", ".Favori.json.tmp-" + alive + "-1",
                                    ".notes.tmp-x1-2", "Favori.json", "plain.tmp-" + dead + "-1" })
        dir.write(name, "x");
    auto removed = remove_stale_temporaries(dir.path());
    // Sorted because the order of removal is not part of the contract. Capitals sort before small
    // letters, so ".Favori" precedes ".background".
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed,
              (std::vector<std::string> { ".Favori.json.tmp-" + dead + "-3", ".background.png.tmp-" + dead + "-a1B2c3",
                                          ".prefs.json.tmp-" + dead + "-0" }));
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string> { ".Favori.json.tmp-" + alive + "-1", ".notes.tmp-x1-2", "Favori.json",
                                          "plain.tmp-" + dead + "-1" }));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(remove_stale_temporaries(dir / "missing").empty());
}

TEST(AtomicWrite, AFailedRenameRemovesTheTemporary)
{
    TempDir dir;
    dir.write("taken/inside.txt", "kept");
    // The destination is a folder with a file in it, which a rename cannot replace, so the failure
    // comes after the temporary was written.
    EXPECT_EQ(write_file_atomic(dir / "taken", "text").error(), FileError::WriteFailed);
    EXPECT_EQ(dir.read("taken/inside.txt"), "kept");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "taken" });
}

TEST(ReadFile, TellsMissingFromUnreadable)
{
    TempDir dir;
    dir.write("folder/file.txt", "x");
    EXPECT_EQ(read_file(dir / "none.txt").error(), FileError::NotFound);
    // Here a regular file stands where a folder is needed. The system reports that differently
    // from a missing name, yet callers get the same NotFound.
    EXPECT_EQ(read_file(dir / "folder/file.txt/below").error(), FileError::NotFound);
    EXPECT_EQ(read_file(dir / "folder").error(), FileError::ReadFailed);
    EXPECT_EQ(read_file(dir / "folder/file.txt").value(), "x");
}

TEST(ReadFile, AFifoOrADeviceIsRefusedWithoutWaiting)
{
    TempDir dir;
    // A FIFO with no writer: a blocking open would wait for ever.
    ASSERT_EQ(::mkfifo((dir / "Favori.json").c_str(), 0600), 0);
    EXPECT_EQ(read_file(dir / "Favori.json").error(), FileError::ReadFailed);
    // This device never reaches an end, so reading until end of file would not return.
    EXPECT_EQ(read_file("/dev/zero").error(), FileError::ReadFailed);
}

TEST(SetFileAside, NumbersCopiesSoNoneIsOverwritten)
{
    TempDir dir;
    auto const path = dir.write("Favori.json", "one");
    EXPECT_EQ(set_file_aside(path).value(), dir / "Favori.json.unreadable");
    dir.write("Favori.json", "two");
    // The plain name is taken by the first copy, so a number is added.
    EXPECT_EQ(set_file_aside(path).value(), dir / "Favori.json.unreadable.1");
    EXPECT_EQ(dir.read("Favori.json.unreadable"), "one");
    EXPECT_EQ(dir.read("Favori.json.unreadable.1"), "two");
    // Setting aside moves the file instead of copying it, so after the second call nothing is left
    // at the path.
    EXPECT_EQ(set_file_aside(path).error(), FileError::NotFound);
}

}
}
