// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/gallery/NewFile.h"

#include "platform/core/FileWrites.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::services {

namespace {

// Writes bytes to a hidden temporary file, flushes it, and only then gives it a free name, so a
// half-written file never appears under the final name. place() tries one name without replacing
// anything, and write() walks through the names from numbered() until one is free. Failures come
// back as a NewFileError, which describe() turns into text.
std::string error_text(int error) { return std::strerror(error); }

// Puts the temporary file under `target` unless that name is taken: a hard link where the file
// system has them, else a rename that refuses to replace.
int place(std::filesystem::path const& temporary, std::filesystem::path const& target, bool& moved)
{
    // Tells the caller whether the temporary name is gone: a link leaves both names on the same
    // file, a rename leaves only the target.
    moved = false;
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return 0;
    int error = errno;
    // A taken name is the caller's cue to try the next number, so the rename is kept for other
    // link failures.
    if (error == EEXIST)
        return error;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        moved = true;
        return 0;
    }
    return errno;
}

}

bool NewFile::is_plain_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string NewFile::numbered(std::string_view file_name, int number)
{
    if (number <= 1)
        return std::string(file_name);
    // The number goes before the last dot: "a.tar.gz" with 2 gives "a.tar-2.gz". Without a dot, or
    // with only a leading one, it goes at the end, so ".notes" becomes ".notes-2".
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        dot = file_name.size();
    return std::string(file_name.substr(0, dot)) + "-" + std::to_string(number) + std::string(file_name.substr(dot));
}

std::string describe(NewFileError const& error)
{
    std::string const path = error.path.string();
    switch (error.kind) {
    case NewFileError::Kind::NotPlainName: return "not a plain file name: " + error.name;
    case NewFileError::Kind::FolderNotMade: return "cannot create " + path + ": " + error_text(error.code);
    case NewFileError::Kind::TemporaryNotMade: return "cannot write in " + path + ": " + error_text(error.code);
    case NewFileError::Kind::NotWritten: return "cannot write " + path + ": " + error_text(error.code);
    case NewFileError::Kind::NotNamed: return "cannot name " + path + ": " + error_text(error.code);
    case NewFileError::Kind::EveryNameTaken: break;
    }
    return "every name like " + error.name + " is taken in " + path;
}

Result<std::filesystem::path, NewFileError> NewFile::write(std::filesystem::path const& folder,
                                                           std::string_view file_name,
                                                           std::span<std::uint8_t const> bytes)
{
    if (!is_plain_name(file_name))
        return NewFileError { NewFileError::Kind::NotPlainName, {}, std::string(file_name), 0 };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return NewFileError { NewFileError::Kind::FolderNotMade, folder, {}, ec.value() };

    // Named like the atomic writer's temporaries, with the process id, so that one left by a kill
    // is known as stale at the next start.
    std::string pattern
        = (folder / ("." + std::string(file_name) + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkostemp replaces the X's inside the pattern itself, so the real name can be read from it
    // only after this call.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return NewFileError { NewFileError::Kind::TemporaryNotMade, folder, {}, errno };
    std::filesystem::path temporary = pattern;
    // Stops at the first step that fails. The fchmod is needed because mkostemp creates the file
    // readable by its owner alone.
    bool written = write_all(fd, bytes).ok() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // Kept before close() and unlink() can change errno; it has meaning only when a step failed.
    int write_error = errno;
    // A failing close counts as a failed write, but does not hide an earlier error.
    if (::close(fd) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return NewFileError { NewFileError::Kind::NotWritten, temporary, {}, write_error };
    }

    for (int number = 1; number <= max_tries; ++number) {
        std::filesystem::path target = folder / numbered(file_name, number);
        bool moved = false;
        int error = place(temporary, target, moved);
        if (error == EEXIST)
            continue;
        // Needed after success and failure alike: a link leaves the temporary as a second name,
        // and a failed attempt leaves it unused. The error is already held in a variable, so
        // unlink cannot disturb it.
        if (!moved)
            ::unlink(temporary.c_str());
        if (error != 0)
            return NewFileError { NewFileError::Kind::NotNamed, target, {}, error };
        // The new name itself is made durable with its folder.
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The file already has its name, so a folder that cannot be opened for flushing does not
        // turn the save into a failure.
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return target;
    }
    ::unlink(temporary.c_str());
    return NewFileError { NewFileError::Kind::EveryNameTaken, folder, std::string(file_name), 0 };
}

}
