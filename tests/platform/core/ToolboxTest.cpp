// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The toolbox both programs share: atomic file writes that say why they failed, the owning
// descriptor, trimming and UTF-8 decoding.
#include "platform/core/FileWrites.h"
#include "platform/core/Trim.h"
#include "platform/core/UniqueFd.h"
#include "platform/core/Utf8.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

using namespace lumora;
namespace fs = std::filesystem;

TEST(FileWrites, ReplacesTheWholeFileAndLeavesNoTemporaryBehind)
{
    lumora::testing::TempDir dir;
    fs::path const file = dir / "a/b/catalog.json";
    ASSERT_TRUE(write_file_atomically(file, std::string_view("first")));
    ASSERT_TRUE(write_file_atomically(file, std::string_view("second"), 0640));
    EXPECT_EQ(dir.read("a/b/catalog.json"), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::size_t entries = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(dir / "a/b"))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(FileWrites, AFailureKeepsTheOldFileAndSaysWhy)
{
    lumora::testing::TempDir dir;
    fs::path const file = dir.write("taken/name", "old");
    // A folder in the file's place: the rename fails, the old content and folder stay.
    auto onto_folder = write_file_atomically(dir / "taken", std::string_view("new"));
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error().code, EISDIR);
    EXPECT_NE(onto_folder.error().message().find("Is a directory"), std::string::npos) << onto_folder.error().message();
    EXPECT_EQ(dir.read("taken/name"), "old");

    // A file where a folder should be.
    auto below_file = write_file_atomically(file / "below", std::string_view("x"));
    ASSERT_FALSE(below_file);
    EXPECT_NE(below_file.error().code, 0);
}

TEST(UniqueFd, ClosesOnceAndMovesOwnership)
{
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        UniqueFd first(raw);
        UniqueFd second = std::move(first);
        // A moved-from UniqueFd is defined to own nothing; that is what this checks.
        EXPECT_FALSE(first.valid()); // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(second.get(), raw);
        EXPECT_TRUE(second.close());
        EXPECT_FALSE(second.valid());
    }
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(Toolbox, TrimAndUtf8)
{
    EXPECT_EQ(trim(" \t\r\n\f\vtoken \n"), "token");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("a b"), "a b");

    EXPECT_TRUE(is_valid_utf8("S\xC3\xBC\xC3\x9F \xF0\x9F\x8C\x8A"));
    for (char const* broken : { "\xFF", "\xC3", "a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80" })
        EXPECT_FALSE(is_valid_utf8(broken)) << ::testing::PrintToString(std::string(broken));
    DecodedChar const wave = decode_utf8_at("x\xF0\x9F\x8C\x8A", 1);
    EXPECT_EQ(wave.code_point, U'\U0001F30A');
    EXPECT_EQ(wave.length, 4u);
}
