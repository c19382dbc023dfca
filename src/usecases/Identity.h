// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora {

// The identity word of this app: its collection on the catalog server, the first word of its
// table names and picture folders.
inline constexpr char const* identity_word = "Lumora";

}
