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
    NotFound,     // missing, not a regular file, or a folder on the way is missing
    Forbidden,    // the path would leave the root (a symbolic link pointing out), or no permission
    Unavailable,  // out of descriptors, or another failure of the system
};

// A regular file opened below the root, with what its headers need.
struct OpenFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::string etag;  // quoted, from size and modification time
};

// The folder of static files. Paths are resolved by the kernel beneath the root's descriptor
// (openat2 with RESOLVE_BENEATH), so no "..", absolute link or symbolic link can lead out of
// it; where openat2 is not available each step is opened with O_NOFOLLOW instead, which
// refuses every symbolic link.
class StaticFiles {
public:
    static Result<StaticFiles, FileError> open(std::filesystem::path const& root);

    // `relative` is a checked path (RequestTarget::relative_path): no "." or ".." segments.
    Result<OpenFile, FileError> open_file(std::string const& relative) const;

    static std::string_view content_type(std::string_view name);

private:
    explicit StaticFiles(UniqueFd root) : m_root(std::move(root)) { }
    int open_beneath(std::string const& relative) const;
    int open_step_by_step(std::string const& relative) const;

    UniqueFd m_root;
};

}
