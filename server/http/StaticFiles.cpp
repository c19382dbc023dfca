// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/StaticFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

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
    case EXDEV: // RESOLVE_BENEATH: the path would leave the root
    case ELOOP: // O_NOFOLLOW met a symbolic link
    case EACCES:
    case EPERM: return FileError::Forbidden;
    default: return FileError::Unavailable;
    }
}

// The size test comes first because the subtraction would wrap for a text shorter than the ending.
// Case counts: "A.JPG" does not end with ".jpg".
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
    std::error_code ec;
    std::string real = std::filesystem::canonical(root, ec).string();
    if (ec) {
        // An empty real root makes open_and_check() refuse every file, so without a canonical path
        // only openat2 can serve.
        real.clear();
    } else if (real.empty() || real.back() != '/') {
        // The closing slash keeps siblings out of the prefix test: "/srv/www/" does not match
        // "/srv/www-old/a.txt".
        real += '/';
    }
    return StaticFiles(UniqueFd(fd), std::move(real));
}

int StaticFiles::open_beneath(std::string const& relative) const
{
    // Zeroed because the kernel rejects unknown bits that are set.
    open_how how {};
    // O_NONBLOCK: opening a FIFO that someone left in the root must not hang the server.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, m_root.get(), relative.c_str(), &how, sizeof how));
}

int StaticFiles::open_and_check(std::string const& relative) const
{
    UniqueFd file(::openat(m_root.get(), relative.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) {
        return -1;
    }
    // Where the opened file really is, as the kernel has it: no race between checking and opening.
    std::string const link = "/proc/self/fd/" + std::to_string(file.get());
    char real[PATH_MAX + 1];
    auto const length = ::readlink(link.c_str(), real, PATH_MAX);
    // readlink adds no terminating null, so the view takes its length from the return value.
    if (length <= 0 || m_real_root.empty()
        || std::string_view(real, static_cast<std::size_t>(length)).substr(0, m_real_root.size()) != m_real_root) {
        errno = EXDEV;
        return -1;
    }
    return file.release();
}

void StaticFiles::allow_openat2(bool allowed) { g_no_openat2.store(!allowed, std::memory_order_relaxed); }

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
        // RESOLVE_BENEATH refuses every link with an absolute target, even one that leads to a
        // file of the root; such a path is opened and kept only if the file lies beneath the
        // root, as a relative link is.
        if (fd < 0 && errno == EXDEV) {
            fd = open_and_check(relative);
        }
    }
    if (g_no_openat2.load(std::memory_order_relaxed)) {
        fd = open_and_check(relative);
    }
    if (fd < 0) {
        return error_of(errno);
    }
    UniqueFd file(fd);
    struct stat info { };
    if (::fstat(file.get(), &info) != 0) {
        return error_of(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return FileError::NotFound;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file.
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
