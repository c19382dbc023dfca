#include "server/http/StaticFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace lumora::server {

namespace {

// Set once the kernel (or a sandbox) has said it knows no openat2.
std::atomic<bool> g_no_openat2 { false };

FileError error_of(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR: return FileError::NotFound;
    case EXDEV:   // RESOLVE_BENEATH: the path would leave the root
    case ELOOP:   // O_NOFOLLOW met a symbolic link
    case EACCES:
    case EPERM: return FileError::Forbidden;
    default: return FileError::Unavailable;
    }
}

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}

Result<StaticFiles, FileError> StaticFiles::open(std::filesystem::path const& root)
{
    int const fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return error_of(errno);
    }
    return StaticFiles(UniqueFd(fd));
}

int StaticFiles::open_beneath(std::string const& relative) const
{
    open_how how {};
    // O_NONBLOCK: opening a FIFO that someone left in the root must not hang the server.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, m_root.get(), relative.c_str(), &how, sizeof how));
}

int StaticFiles::open_step_by_step(std::string const& relative) const
{
    UniqueFd folder(::fcntl(m_root.get(), F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) {
        return -1;
    }
    std::size_t start = 0;
    for (;;) {
        auto const slash = relative.find('/', start);
        std::string const step = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos) {
            return ::openat(folder.get(), step.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        }
        int const next = ::openat(folder.get(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (next < 0) {
            return -1;
        }
        folder.reset(next);
        start = slash + 1;
    }
}

Result<OpenFile, FileError> StaticFiles::open_file(std::string const& relative) const
{
    if (relative.empty() || relative.front() == '/') {
        return FileError::NotFound;
    }
    int fd = -1;
    if (!g_no_openat2.load(std::memory_order_relaxed)) {
        fd = open_beneath(relative);
        if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
            g_no_openat2.store(true, std::memory_order_relaxed);
        }
    }
    if (g_no_openat2.load(std::memory_order_relaxed)) {
        fd = open_step_by_step(relative);
    }
    if (fd < 0) {
        return error_of(errno);
    }
    UniqueFd file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return error_of(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return FileError::NotFound;
    }
    // Back to blocking reads for the file itself.
    int const flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    OpenFile open;
    open.size = static_cast<std::uint64_t>(info.st_size);
    open.modified = info.st_mtim.tv_sec;
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%09lx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec), static_cast<long>(info.st_mtim.tv_nsec));
    open.etag = tag;
    open.fd = std::move(file);
    return open;
}

std::string_view StaticFiles::content_type(std::string_view name)
{
    if (ends_with(name, ".jpg") || ends_with(name, ".jpeg")) {
        return "image/jpeg";
    }
    if (ends_with(name, ".png")) {
        return "image/png";
    }
    if (ends_with(name, ".json")) {
        return "application/json";
    }
    if (ends_with(name, ".txt")) {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

}
