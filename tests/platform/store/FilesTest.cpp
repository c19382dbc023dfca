#include "platform/store/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace lumora::store {
namespace {

using lumora::testing::TempDir;

std::vector<std::string> names_in(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes writes beyond `bytes` fail (EFBIG) for the scope: a write failure that even root meets.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_old_handler);
    }

private:
    rlimit m_old {};
    void (*m_old_handler)(int) = nullptr;
};

TEST(AtomicWrite, ReplacesTheFileAndCreatesItsFolder)
{
    TempDir dir;
    auto const path = dir / "a/b/prefs.json";
    ASSERT_TRUE(write_file_atomic(path, "first").ok());
    ASSERT_TRUE(write_file_atomic(path, "second").ok());
    EXPECT_EQ(read_file(path).value(), "second");
    EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string> { "prefs.json" }) << "no temporary file stays behind";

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
        FileSizeLimit limit(16);
        auto const result = write_file_atomic(path, std::string(4096, 'x'));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), FileError::WriteFailed);
    }
    EXPECT_EQ(read_file(path).value(), "[12,30]");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "Favori.json" });
}

TEST(AtomicWrite, AFailedRenameRemovesTheTemporary)
{
    TempDir dir;
    dir.write("taken/inside.txt", "kept");
    EXPECT_EQ(write_file_atomic(dir / "taken", "text").error(), FileError::WriteFailed);
    EXPECT_EQ(dir.read("taken/inside.txt"), "kept");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "taken" });
}

TEST(ReadFile, TellsMissingFromUnreadable)
{
    TempDir dir;
    dir.write("folder/file.txt", "x");
    EXPECT_EQ(read_file(dir / "none.txt").error(), FileError::NotFound);
    EXPECT_EQ(read_file(dir / "folder/file.txt/below").error(), FileError::NotFound);
    EXPECT_EQ(read_file(dir / "folder").error(), FileError::ReadFailed);
    EXPECT_EQ(read_file(dir / "folder/file.txt").value(), "x");
}

TEST(SetFileAside, NumbersCopiesSoNoneIsOverwritten)
{
    TempDir dir;
    auto const path = dir.write("Favori.json", "one");
    EXPECT_EQ(set_file_aside(path).value(), dir / "Favori.json.unreadable");
    dir.write("Favori.json", "two");
    EXPECT_EQ(set_file_aside(path).value(), dir / "Favori.json.unreadable.1");
    EXPECT_EQ(dir.read("Favori.json.unreadable"), "one");
    EXPECT_EQ(dir.read("Favori.json.unreadable.1"), "two");
    EXPECT_EQ(set_file_aside(path).error(), FileError::NotFound);
}

}
}
