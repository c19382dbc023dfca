// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/SystemError.h"

#include <cerrno>
#include <system_error>

namespace lumora {

// Words a stored errno through the generic category, whose codes are the POSIX errno values, and
// puts the step before it when one is set.
std::string SystemError::reason() const { return std::generic_category().message(code); }

std::string SystemError::message() const { return step.empty() ? reason() : step + ": " + reason(); }

SystemError SystemError::from_errno(std::string step) { return SystemError { errno, std::move(step) }; }

}
