// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The tree dump a walk writes (`dump FILE` in a script): one object a line, indented by depth, with
// whether it is active, its rectangle in window pixels (y down) and what it carries.
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::testing {

struct DumpNode {
    std::string name;
    int depth = 0;
    bool active = false;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;
    int usable = -1;                  // a button's; -1 for anything else
    int texture_w = 0, texture_h = 0; // an image's texture; 0 for none
    double centre_x() const { return x + w / 2; }
};

std::vector<DumpNode> read_dump(std::filesystem::path const& file);
// The first active object of that name; none when there is none.
DumpNode const* find_active(std::vector<DumpNode> const& nodes, std::string const& name);
// The names of the active objects right below the active object `parent`.
std::vector<std::string> active_children(std::vector<DumpNode> const& nodes, std::string const& parent);

}
