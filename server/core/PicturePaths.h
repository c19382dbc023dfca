// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The server lays its files out where the app asks for them: one definition, shared.
#include "protocol/PicturePaths.h"

namespace lumora::server {
using protocol::PicturePaths;
using protocol::PictureSize;
}
