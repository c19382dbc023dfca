// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The child-process helper is shared by every test program now; the host tests keep their name for it.
#include "support/ChildProcess.h"

namespace lumora::host::testing {
using lumora::testing::ChildProcess;
}
