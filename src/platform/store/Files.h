// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::store {

// Why a file could not be used: the kind the callers act on and the system's errno (0 when there
// is none), so a log line can say "write failed (Input/output error)". Compares and switches as
// its kind. DiskFull and ReadOnly are the write failures a user can do something about: no space
// (or a quota or file-size limit reached), and a folder or disk that takes no writes. TooLarge is
// a file larger than its kind may be; it carries its size and the bound.
struct FileError {
    enum class Kind { NotFound, ReadFailed, WriteFailed, DiskFull, ReadOnly, TooLarge };
    static constexpr Kind NotFound = Kind::NotFound;
    static constexpr Kind ReadFailed = Kind::ReadFailed;
    static constexpr Kind WriteFailed = Kind::WriteFailed;
    static constexpr Kind DiskFull = Kind::DiskFull;
    static constexpr Kind ReadOnly = Kind::ReadOnly;
    static constexpr Kind TooLarge = Kind::TooLarge;

    FileError(Kind error_kind, int error_code = 0) : kind(error_kind), code(error_code) { }
    static FileError too_large(std::uint64_t size, std::uint64_t limit);
    operator Kind() const { return kind; }

    Kind kind = ReadFailed;
    int code = 0;
    std::uint64_t size = 0;  // TooLarge: the file's size
    std::uint64_t limit = 0; // TooLarge: the most its kind may have
};

// "write failed", with the system's reason when there is one: "write failed (Input/output error)";
// "too large (3221225472 bytes, at most 1048576)".
std::string to_string(FileError const& error);

// The bound of a read that names none. Every file the programs read passes the bound of its kind.
inline constexpr std::uint64_t default_read_limit = std::uint64_t { 64 } << 20;

// The whole file, when it has at most `max_bytes`. A missing file (or a missing folder on the
// way) is NotFound; a larger one is TooLarge, found from its size (fstat) before a byte is read, and
// again should it grow while being read; anything else that stops the read, a folder, a FIFO or a
// device in its place included, is ReadFailed. The file is opened without waiting (a FIFO with no
// writer would block the open) and anything but a regular file is refused before it is read.
Result<std::string, FileError> read_file(std::filesystem::path const& path,
                                         std::uint64_t max_bytes = default_read_limit);
// The same for a file already open (a descriptor at its start).
Result<std::string, FileError> read_open_file(int fd, std::uint64_t max_bytes);

// Replaces the file as one step: the content goes to a new temporary file in the same folder,
// is flushed to the disk and then renamed over the target, so a reader sees the old file or the
// new one, never a part. The folder is created when missing. On failure the old file is left
// as it was and the temporary file is removed.
Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::string_view content);
Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::span<std::uint8_t const> content);

// Removes the temporary files that write_file_atomic() left in the folder when its process was
// killed mid-write (".NAME.tmp-PID-N" whose process no longer runs); those of a live process are
// kept. Returns the names removed.
std::vector<std::string> remove_stale_temporaries(std::filesystem::path const& folder);

// Moves a file that cannot be used out of the way instead of overwriting it, so nothing is lost:
// to "<name>.unreadable", or "<name>.unreadable.1", ".2", ... when that exists already. Returns
// the new path.
Result<std::filesystem::path, FileError> set_file_aside(std::filesystem::path const& path);

}
