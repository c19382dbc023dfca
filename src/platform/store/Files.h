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
// (or a quota or file-size limit reached), and a folder or disk that takes no writes.
struct FileError {
    enum class Kind { NotFound, ReadFailed, WriteFailed, DiskFull, ReadOnly };
    static constexpr Kind NotFound = Kind::NotFound;
    static constexpr Kind ReadFailed = Kind::ReadFailed;
    static constexpr Kind WriteFailed = Kind::WriteFailed;
    static constexpr Kind DiskFull = Kind::DiskFull;
    static constexpr Kind ReadOnly = Kind::ReadOnly;

    FileError(Kind error_kind, int error_code = 0) : kind(error_kind), code(error_code) { }
    operator Kind() const { return kind; }

    Kind kind = ReadFailed;
    int code = 0;
};

// "write failed", with the system's reason when there is one: "write failed (Input/output error)".
std::string to_string(FileError const& error);

// The whole file. A missing file (or a missing folder on the way) is NotFound; anything else
// that stops the read, a folder, a FIFO or a device in its place included, is ReadFailed. The
// file is opened without waiting (a FIFO with no writer would block the open) and anything but a
// regular file is refused before it is read.
Result<std::string, FileError> read_file(std::filesystem::path const& path);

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
