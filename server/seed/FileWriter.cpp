/*
 * Puts a file in place in one step: the bytes go to a new file beside the target, which takes the
 * target's name only when everything was written and closed. When writing, closing or renaming
 * fails, the temporary file is removed and a file already under that name stays as it was.
 */
#include "server/seed/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace lumora::server {

Result<Ok, WriteError> write_file_atomically(std::filesystem::path const& file, std::span<std::uint8_t const> bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return WriteError::CannotCreate;
    }
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the six X in the string itself, so temporary holds the real name from here
    // on.
    int const fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return WriteError::CannotCreate;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t const n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return WriteError::CannotWrite;
        }
        written += static_cast<std::size_t>(n);
    }
    // mkostemp makes the file private; these are files for everyone to download.
    ::fchmod(fd, 0644);
    // close comes first because some file systems report a failed write only there; the rename is
    // then not tried.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return WriteError::CannotWrite;
    }
    return Ok {};
}

Result<Ok, WriteError> write_file_atomically(std::filesystem::path const& file, std::string_view text)
{
    return write_file_atomically(file, std::span(reinterpret_cast<std::uint8_t const*>(text.data()), text.size()));
}

}
