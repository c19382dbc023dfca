#include "platform/store/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumora::store {

namespace {

// Closes a descriptor once; close() is checked where it matters (after writing).
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    bool close()
    {
        if (m_fd < 0)
            return true;
        int const result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd = -1;
};

bool write_all(int fd, std::span<std::uint8_t const> content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t const written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A name no other writer uses: the process id and a counter, created with O_EXCL.
Descriptor create_temporary(std::filesystem::path const& folder, std::filesystem::path const& target, std::filesystem::path& temporary)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string const name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter.fetch_add(1));
        temporary = folder / name;
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return Descriptor(-1);
}

// Why a write failed, in the terms a user can act on.
FileError write_error(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return FileError::ReadOnly;
    default: return FileError::WriteFailed;
    }
}

// The process id in a temporary's name ".NAME.tmp-PID-N", or 0 when the name is not one.
pid_t temporary_owner(std::string_view name)
{
    if (!name.starts_with('.'))
        return 0;
    std::size_t const mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos)
        return 0;
    std::string_view rest = name.substr(mark + 5);
    std::size_t const dash = rest.find('-');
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

bool process_gone(pid_t pid)
{
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Makes the rename itself durable; a failure here does not undo a replacement that happened.
void sync_folder(std::filesystem::path const& folder)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

}

char const* to_string(FileError error)
{
    switch (error) {
    case FileError::NotFound: return "not found";
    case FileError::ReadFailed: return "read failed";
    case FileError::WriteFailed: return "write failed";
    case FileError::DiskFull: return "the disk is full";
    case FileError::ReadOnly: return "read-only";
    }
    return "unknown";
}

Result<std::string, FileError> read_file(std::filesystem::path const& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        return errno == ENOENT || errno == ENOTDIR ? FileError::NotFound : FileError::ReadFailed;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileError::ReadFailed;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t const got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileError::ReadFailed;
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
    if (path.filename().empty())
        return FileError::WriteFailed;
    std::filesystem::path const folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return write_error(error.value());

    std::filesystem::path temporary;
    Descriptor fd = create_temporary(folder, path, temporary);
    if (!fd.valid())
        return write_error(errno);
    int problem = 0;
    if (!write_all(fd.get(), content) || ::fsync(fd.get()) != 0)
        problem = errno;
    if (!fd.close() && problem == 0)
        problem = errno;
    if (problem == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = errno;
    if (problem != 0) {
        ::unlink(temporary.c_str());
        return write_error(problem);
    }
    sync_folder(folder);
    return Ok {};
}

std::vector<std::string> remove_stale_temporaries(std::filesystem::path const& folder)
{
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::string const name = entry->path().filename().string();
        pid_t const owner = temporary_owner(name);
        std::error_code kind_error;
        if (owner <= 0 || !process_gone(owner) || !entry->is_regular_file(kind_error))
            continue;
        if (::unlink(entry->path().c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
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
            return FileError::WriteFailed;
        // A file system without RENAME_NOREPLACE: check, then rename.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        return errno == ENOENT ? FileError::NotFound : FileError::WriteFailed;
    }
    return FileError::WriteFailed;
}

}
