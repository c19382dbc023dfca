// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/FileWrites.h"

#include "platform/core/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace lumora {

namespace {

// A name no other writer uses (the process id and a counter), created with O_EXCL so that an
// existing file is never opened.
Result<UniqueFd, SystemError> create_temporary(std::filesystem::path const& folder, std::filesystem::path const& file,
                                               std::filesystem::path& temporary)
{
    // Shared by all threads of the process, so two writers of the same file get different names:
    // ".a.json.tmp-812-0", then ".a.json.tmp-812-1".
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder
            / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-"
               + std::to_string(counter.fetch_add(1)));
        UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid())
            return fd;
        // A name can be taken by a file left from an earlier process with the same id; the next
        // count is tried. Other errors would only repeat, so they end the loop.
        if (errno != EEXIST)
            break;
    }
    return SystemError::from_errno("create a file in " + folder.string());
}

}

// Each pass cuts off what the system took: if 4 of 10 bytes are written, the next call starts at
// the fifth with 6 left. Empty input succeeds without a call.
Result<Ok, SystemError> write_all(int fd, std::span<std::uint8_t const> bytes)
{
    while (!bytes.empty()) {
        ssize_t const n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SystemError::from_errno("write");
        // No progress and no errno: reported as EIO, since trying again could loop forever.
        if (n == 0)
            return SystemError { EIO, "write" };
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return Ok {};
}

Result<Ok, SystemError> sync_folder(std::filesystem::path const& folder)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return SystemError::from_errno("open " + folder.string());
    if (::fsync(fd.get()) != 0)
        return SystemError::from_errno("fsync " + folder.string());
    return Ok {};
}

namespace {

// Replace also makes missing folders; Keep does not, and refuses a target that exists.
enum class Existing { Replace, Keep };

Result<Ok, SystemError> write_atomically(std::filesystem::path const& file, std::span<std::uint8_t const> bytes,
                                         std::optional<mode_t> mode, Existing existing)
{
    // A path such as "logs/" names no file to write.
    if (file.filename().empty())
        return SystemError { EISDIR, file.string() };
    // A bare file name has an empty parent, which could not be opened as a folder. The temporary
    // file goes in the target's folder because a rename cannot cross file systems.
    std::filesystem::path const folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (existing == Existing::Replace) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return SystemError { ec.value(), "create " + folder.string() };
    }

    std::filesystem::path temporary;
    auto created = create_temporary(folder, file, temporary);
    if (!created)
        return created.error();
    UniqueFd fd = std::move(*created);
    // The error is built before this is called, so unlink() cannot overwrite the errno it reports.
    // Each failure after the file is created must leave through here, or the temporary file stays
    // behind.
    auto fail = [&](SystemError error) {
        ::unlink(temporary.c_str());
        return error;
    };
    if (auto written = write_all(fd.get(), bytes); !written)
        return fail(written.error());
    // fchmod() ignores the umask, unlike the mode given to open(). It runs before the flush and
    // the rename, so the file never appears under its final name with other permissions.
    if (mode && ::fchmod(fd.get(), *mode) != 0)
        return fail(SystemError::from_errno("fchmod"));
    // Must precede the rename: otherwise a crash could leave the new name on a file whose bytes
    // never reached the disk.
    if (::fsync(fd.get()) != 0)
        return fail(SystemError::from_errno("fsync"));
    if (!fd.close())
        return fail(SystemError::from_errno("close"));
    // The kernel checks for the target and renames in one step, so a file created in between gives
    // EEXIST instead of being lost.
    int const flags = existing == Existing::Keep ? RENAME_NOREPLACE : 0;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), flags) != 0)
        return fail(SystemError::from_errno("rename to " + file.string()));
    // The file is in place; a folder that cannot be flushed does not undo that.
    (void)sync_folder(folder);
    return Ok {};
}

}

Result<Ok, SystemError> write_file_atomically(std::filesystem::path const& file, std::span<std::uint8_t const> bytes,
                                              std::optional<mode_t> mode)
{
    return write_atomically(file, bytes, mode, Existing::Replace);
}

Result<Ok, SystemError> write_new_file_atomically(std::filesystem::path const& file,
                                                  std::span<std::uint8_t const> bytes, std::optional<mode_t> mode)
{
    return write_atomically(file, bytes, mode, Existing::Keep);
}

Result<Ok, SystemError> write_file_atomically(std::filesystem::path const& file, std::string_view text,
                                              std::optional<mode_t> mode)
{
    return write_file_atomically(file, std::span(reinterpret_cast<std::uint8_t const*>(text.data()), text.size()),
                                 mode);
}

}
