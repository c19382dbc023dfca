// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "server/http/UniqueFd.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::server {

enum class FileError {
    NotFound,    // missing, not a regular file, or a folder on the way is missing
    Forbidden,   // the path would leave the root (a symbolic link pointing out), or no permission
    Unavailable, // out of descriptors, or another failure of the system
};

// A regular file opened below the root, with what its headers need.
struct OpenFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::string etag; // quoted, from size and modification time
};

// The folder of static files. Paths are resolved by the kernel beneath the root's descriptor
// (openat2 with RESOLVE_BENEATH), so no "..", absolute link or symbolic link can lead out of
// it; where openat2 is not available the file is opened normally and kept only when the path
// the kernel reports for it lies beneath the root, so a link within the root works the same
// either way and one leading out is refused either way.
class StaticFiles {
public:
    static Result<StaticFiles, FileError> open(std::filesystem::path const& root);

    // `relative` is a checked path (RequestTarget::relative_path): no "." or ".." segments.
    Result<OpenFile, FileError> open_file(std::string const& relative) const;

    static std::string_view content_type(std::string_view name);

    // The root's canonical path.
    std::filesystem::path root_path() const { return m_real_root; }

    // Whether openat2 is tried at all (tests turn it off to check the other way).
    static void allow_openat2(bool allowed);

private:
    StaticFiles(UniqueFd root, std::string real_root) : m_root(std::move(root)), m_real_root(std::move(real_root)) { }
    int open_beneath(std::string const& relative) const;
    int open_and_check(std::string const& relative) const;

    UniqueFd m_root;
    std::string m_real_root; // the root's canonical path, ending in "/"
};

}
