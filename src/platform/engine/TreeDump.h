// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora::engine {

class Scene;

// The scene tree as text, a line per object in tree order, two spaces of indent per depth:
//   NAME shown=0/1 active=0/1 rect=X,Y,W,H has=C1,C2[ text="..."][ usable=0/1][ texture=W,H]
// rect in window pixels (origin top left, y down, scale applied).
std::string dump_tree(Scene const&);

// A number as the dump writes it: "." as the point, no exponent, at most two decimals.
std::string format_number(double);

}
