// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/core/SystemError.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace lumora {

// Writes every byte, going on after short writes and interruptions.
Result<Ok, SystemError> write_all(int fd, std::span<std::uint8_t const> bytes);

// Replaces a file as one step that survives a crash: the bytes go to a new temporary file in the
// same folder, which is flushed to the disk (fsync), renamed over the target, and the folder is
// flushed too, so after a crash the file is the old one or the new one, never a part. Missing
// folders are made. On failure the old file stays as it was and the temporary file is removed.
// The file gets the permissions the umask leaves of 0666, or exactly `mode` when one is given.
Result<Ok, SystemError> write_file_atomically(std::filesystem::path const& file, std::span<std::uint8_t const> bytes,
                                              std::optional<mode_t> mode = std::nullopt);
Result<Ok, SystemError> write_file_atomically(std::filesystem::path const& file, std::string_view text,
                                              std::optional<mode_t> mode = std::nullopt);

// As write_file_atomically(), for a file that is not there yet: the folder must exist, and the
// rename never replaces a file that appeared meanwhile (EEXIST).
Result<Ok, SystemError> write_new_file_atomically(std::filesystem::path const& file,
                                                  std::span<std::uint8_t const> bytes,
                                                  std::optional<mode_t> mode = std::nullopt);

// Flushes a folder's entries (a rename or link in it) to the disk.
Result<Ok, SystemError> sync_folder(std::filesystem::path const& folder);

}
