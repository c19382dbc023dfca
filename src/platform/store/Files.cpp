// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Files.h"

#include "platform/core/FileWrites.h"
#include "platform/core/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace lumora::store {

namespace {

// Why a write failed, in the terms a user can act on.
FileError write_error(int error)
{
    switch (error) {
    // A reached quota or file size limit is told as a full disk too; the errno kept in the error
    // still tells them apart.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError(FileError::DiskFull, error);
    case EROFS:
    case EACCES:
    case EPERM: return FileError(FileError::ReadOnly, error);
    default: return FileError(FileError::WriteFailed, error);
    }
}

// The process id in a temporary's name ".NAME.tmp-PID-N", or 0 when the name is not one.
pid_t temporary_owner(std::string_view name)
{
    if (!name.starts_with('.'))
        return 0;
    // The last mark counts, so a NAME that itself contains ".tmp-" is still split at the right
    // place.
    std::size_t const mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos)
        return 0;
    std::string_view rest = name.substr(mark + 5);
    // For ".a.json.tmp-412-3" the rest is "412-3", the dash is at 3 and the result is 412.
    std::size_t const dash = rest.find('-');
    // At most nine digits are accepted, so the largest value, 999999999, cannot overflow a 32-bit
    // pid_t.
    if (dash == 0 || dash == std::string_view::npos || dash > 9)
        return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Signal 0 delivers nothing and only checks that the process exists. Only ESRCH counts as gone:
// EPERM means it runs under another user. Our own id is never gone, so a temporary this process is
// still writing stays.
bool process_gone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

}

FileError FileError::too_large(std::uint64_t size, std::uint64_t limit)
{
    FileError error(TooLarge);
    error.size = size;
    error.limit = limit;
    return error;
}

std::string to_string(FileError const& error)
{
    std::string text = "unknown";
    // The kinds that break out get the system's message appended when there is a code; those that
    // return here leave the code out.
    switch (error.kind) {
    case FileError::NotFound: text = "not found"; break;
    case FileError::ReadFailed: text = "read failed"; break;
    case FileError::WriteFailed: text = "write failed"; break;
    case FileError::DiskFull: return "the disk is full";
    case FileError::ReadOnly: return "read-only";
    case FileError::TooLarge:
        return "too large (" + std::to_string(error.size) + " bytes, at most " + std::to_string(error.limit) + ")";
    }
    if (error.code != 0)
        text += " (" + std::generic_category().message(error.code) + ")";
    return text;
}

Result<std::string, FileError> read_file(std::filesystem::path const& path, std::uint64_t max_bytes)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. read_open_file() then refuses both as
    // not regular.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        return errno == ENOENT || errno == ENOTDIR ? FileError(FileError::NotFound)
                                                   : FileError(FileError::ReadFailed, errno);
    return read_open_file(fd.get(), max_bytes);
}

// Reads from the descriptor's current position to the end and leaves it open for the caller to
// close. A file of exactly max_bytes is accepted.
Result<std::string, FileError> read_open_file(int fd, std::uint64_t max_bytes)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return FileError(FileError::ReadFailed, errno);
    if (!S_ISREG(info.st_mode))
        return FileError(FileError::ReadFailed, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    auto const size = static_cast<std::uint64_t>(info.st_size);
    // Checked before the reserve below, so an oversized file costs no allocation.
    if (size > max_bytes)
        return FileError::too_large(size, max_bytes);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    std::string content;
    // The size is only a hint: the loop reads to the end of the file, so one that reports 0 bytes,
    // as many under /proc do, is still read whole.
    content.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    while (true) {
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileError(FileError::ReadFailed, errno);
        }
        if (got == 0)
            break;
        // A file that grows while it is read stops at its bound all the same.
        if (content.size() + static_cast<std::size_t>(got) > max_bytes)
            return FileError::too_large(content.size() + static_cast<std::size_t>(got), max_bytes);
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
    // The toolbox's writer names its temporaries ".NAME.tmp-PID-N", which remove_stale_temporaries() knows.
    auto written = write_file_atomically(path, content);
    // The writer's errno is sorted into a kind by write_error() and kept as the code.
    if (!written)
        return write_error(written.error().code);
    return Ok {};
}

// Returns the names it removed; a folder that cannot be opened gives an empty list. When a dead
// writer's id has been reused by a running process, its temporary stays until a later call finds
// that id free.
std::vector<std::string> remove_stale_temporaries(std::filesystem::path const& folder)
{
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    // An error while stepping ends the walk, and the names removed so far are still returned.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::string const name = entry->path().filename().string();
        pid_t const owner = temporary_owner(name);
        std::error_code kind_error;
        // The owner test has to come first: kill() with 0 would address our whole process group
        // instead of one process.
        if (owner <= 0 || !process_gone(owner) || !entry->is_regular_file(kind_error))
            continue;
        if (::unlink(entry->path().c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
}

// Renames the file to the first free name and returns that name: "a.json" becomes
// "a.json.unreadable", the next one "a.json.unreadable.1", up to ".unreadable.999". When all of
// these are taken the file stays where it is and the result is WriteFailed without a code.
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
        // The file itself is gone, so trying further numbers would not help.
        if (errno == ENOENT)
            return FileError::NotFound;
        if (errno != EINVAL)
            return FileError(FileError::WriteFailed, errno);
        // A file system without RENAME_NOREPLACE: check, then rename.
        std::error_code error;
        // symlink_status does not follow links, so a dangling link at that name counts as taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        return errno == ENOENT ? FileError(FileError::NotFound) : FileError(FileError::WriteFailed, errno);
    }
    return FileError::WriteFailed;
}

}
