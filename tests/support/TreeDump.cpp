// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/TreeDump.h"

#include <fstream>
#include <regex>

namespace lumora::testing {

// Turns the dump into a flat list in file order, in which depth alone carries the tree: what lies
// below a node follows it, up to the next entry of the same or a smaller depth. Both lookups rely
// on that order or scan it from the front, and find_active() returns a pointer into the caller's
// vector, valid only while that stays unchanged.
std::vector<DumpNode> read_dump(std::filesystem::path const& file)
{
    std::vector<DumpNode> nodes;
    std::ifstream in(file);
    std::string line;
    std::regex const shape(
        R"(^( *)(\S+) shown=[01] active=([01]) rect=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+) has=\S*(.*)$)");
    // A backslash and the character after it are taken as a pair, so \" does not end the text; the
    // backslashes stay in the stored text.
    std::regex const text(R"re( text="((?:[^"\\]|\\.)*)")re");
    std::regex const usable(R"( usable=([01]))");
    std::regex const texture(R"( texture=(\d+),(\d+))");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, shape))
            continue;
        DumpNode n;
        // Two spaces make one level, so four leading spaces give depth 2.
        n.depth = static_cast<int>(m[1].length() / 2);
        n.name = m[2];
        n.active = m[3] == "1";
        n.x = std::stod(m[4]), n.y = std::stod(m[5]), n.w = std::stod(m[6]), n.h = std::stod(m[7]);
        std::string rest = m[8];
        std::smatch t;
        if (std::regex_search(rest, t, text))
            n.text = t[1];
        if (std::regex_search(rest, t, usable))
            n.usable = t[1] == "1" ? 1 : 0;
        if (std::regex_search(rest, t, texture))
            n.texture_w = std::stoi(t[1]), n.texture_h = std::stoi(t[2]);
        nodes.push_back(n);
    }
    return nodes;
}

DumpNode const* find_active(std::vector<DumpNode> const& nodes, std::string const& name)
{
    for (auto const& n : nodes) {
        if (n.name == name && n.active)
            return &n;
    }
    return nullptr;
}

std::vector<std::string> active_children(std::vector<DumpNode> const& nodes, std::string const& parent)
{
    std::vector<std::string> names;
    int depth = -1;
    for (auto const& n : nodes) {
        // With the parent at depth 1, entries at depth 2 are taken, deeper ones are passed over,
        // and the next at depth 1 or 0 ends the search.
        if (depth >= 0 && n.depth <= depth)
            break;
        if (depth < 0) {
            if (n.name == parent && n.active)
                depth = n.depth;
            continue;
        }
        if (n.depth == depth + 1 && n.active)
            names.push_back(n.name);
    }
    return names;
}

}
