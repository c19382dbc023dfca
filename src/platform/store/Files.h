#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lumora::store {

// Why a file could not be used: the kind the callers act on and the system's errno (0 when there
// is none), so a log line can say "write failed (No space left on device)". Compares and
// switches as its kind.
struct FileError {
    enum class Kind { NotFound, ReadFailed, WriteFailed };
    static constexpr Kind NotFound = Kind::NotFound;
    static constexpr Kind ReadFailed = Kind::ReadFailed;
    static constexpr Kind WriteFailed = Kind::WriteFailed;

    FileError(Kind error_kind, int error_code = 0) : kind(error_kind), code(error_code) { }
    operator Kind() const { return kind; }

    Kind kind = ReadFailed;
    int code = 0;
};

// "write failed", with the system's reason when there is one: "write failed (Permission denied)".
std::string to_string(FileError const& error);

// The whole file. A missing file (or a missing folder on the way) is NotFound; anything else
// that stops the read, a folder in its place included, is ReadFailed.
Result<std::string, FileError> read_file(std::filesystem::path const& path);

// Replaces the file as one step: the content goes to a new temporary file in the same folder,
// is flushed to the disk and then renamed over the target, so a reader sees the old file or the
// new one, never a part. The folder is created when missing. On failure the old file is left
// as it was and the temporary file is removed.
Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::string_view content);
Result<Ok, FileError> write_file_atomic(std::filesystem::path const& path, std::span<std::uint8_t const> content);

// Moves a file that cannot be used out of the way instead of overwriting it, so nothing is lost:
// to "<name>.unreadable", or "<name>.unreadable.1", ".2", ... when that exists already. Returns
// the new path.
Result<std::filesystem::path, FileError> set_file_aside(std::filesystem::path const& path);

}
