// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora {

// A failed system call: its errno and the step that failed ("rename", "fsync"), so a log line can
// say why ("rename: Permission denied") instead of a bare failure.
struct SystemError {
    int code = 0;
    std::string step;

    // The system's text for `code` ("No space left on device").
    std::string reason() const;
    // "step: reason", or the reason alone without a step.
    std::string message() const;

    static SystemError from_errno(std::string step);
};

}
