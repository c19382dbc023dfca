#include "platform/store/Files.h"

#include "platform/core/FileWrites.h"
#include "platform/core/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace lumora::store {

std::string to_string(FileError const& error)
{
    std::string text = "unknown";
    switch (error.kind) {
    case FileError::NotFound: text = "not found"; break;
    case FileError::ReadFailed: text = "read failed"; break;
    case FileError::WriteFailed: text = "write failed"; break;
    }
    if (error.code != 0)
        text += " (" + std::generic_category().message(error.code) + ")";
    return text;
}

Result<std::string, FileError> read_file(std::filesystem::path const& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT || errno == ENOTDIR ? FileError(FileError::NotFound) : FileError(FileError::ReadFailed, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return FileError(FileError::ReadFailed, errno);
    if (!S_ISREG(info.st_mode))
        return FileError(FileError::ReadFailed, EISDIR);

    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t const got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileError(FileError::ReadFailed, errno);
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::string_view content)
{
    return write_file_atomic(path, std::span(reinterpret_cast<std::uint8_t const*>(content.data()), content.size()));
}

Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::span<std::uint8_t const> content)
{
    auto written = write_file_atomically(path, content);
    if (!written)
        return FileError(FileError::WriteFailed, written.error().code);
    return Ok {};
}

Result<std::filesystem::path, FileError> set_file_aside(std::filesystem::path const& path)
{
    for (int number = 0; number < 1000; ++number) {
        std::filesystem::path aside = path;
        aside += number == 0 ? ".unreadable" : ".unreadable." + std::to_string(number);
        // renameat2 with RENAME_NOREPLACE never overwrites an earlier copy, even in a race.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return FileError::NotFound;
        if (errno != EINVAL)
            return FileError(FileError::WriteFailed, errno);
        // A file system without RENAME_NOREPLACE: check, then rename.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        return errno == ENOENT ? FileError(FileError::NotFound) : FileError(FileError::WriteFailed, errno);
    }
    return FileError::WriteFailed;
}

}
