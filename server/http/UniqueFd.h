// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The owning descriptor is the toolbox's; the server names it here as before.
#include "platform/core/UniqueFd.h"

namespace lumora::server {
using lumora::UniqueFd;
}
