// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::services {

enum class SpinnerTheme { Light, Dark };

}
