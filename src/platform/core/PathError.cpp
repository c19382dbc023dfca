// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/PathError.h"

namespace lumora {

// Pairs a path and the kind of use with the current errno, and words the result for display. Call
// from_errno() right after the failure, before another call can change errno.
PathError PathError::from_errno(Kind kind, std::filesystem::path path)
{
    return PathError { kind, std::move(path), SystemError::from_errno({}) };
}

std::string describe(PathError const& error)
{
    char const* done = "opened";
    switch (error.kind) {
    case PathError::Kind::Open: done = "opened"; break;
    case PathError::Kind::Lock: done = "locked"; break;
    case PathError::Kind::Read: done = "read"; break;
    case PathError::Kind::Write: done = "written"; break;
    case PathError::Kind::Remove: done = "removed"; break;
    }
    // The kind supplies only the participle; path and reason are added unchanged.
    return error.path.string() + " could not be " + done + " (" + error.system.message() + ")";
}

}
