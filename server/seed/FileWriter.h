#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace lumora::server {

enum class WriteError { CannotCreate, CannotWrite };

// Writes a whole file under a temporary name in the same folder and then renames it, so a file
// under its real name is always complete, even after a crash or beside a running server.
// Missing folders are made.
Result<Ok, WriteError> write_file_atomically(std::filesystem::path const& file, std::span<std::uint8_t const> bytes);
Result<Ok, WriteError> write_file_atomically(std::filesystem::path const& file, std::string_view text);

}
