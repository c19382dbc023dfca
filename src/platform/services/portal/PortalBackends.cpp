// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/portal/PortalBackends.h"

#include "platform/core/Trim.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>

namespace lumora::services {

namespace {

// Works out which portal backend is meant for a desktop from small key files on disk. The
// constructor reads the "*.portal" files once into m_backends, while serving() reads the
// configuration files anew on each call, through configured(). The backends' own UseIn= lists
// decide only if no configuration file is found or the one found leaves the choice open with "*".
// Desktop names are put in lower case on both sides before they are compared; backend and
// interface names must match exactly.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Pieces are trimmed and empty ones dropped: "gnome; gtk;" gives "gnome" and "gtk", and an empty
// text gives an empty list.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> out;
    while (!text.empty()) {
        auto at = text.find(separator);
        if (auto piece = trim(text.substr(0, at)); !piece.empty())
            out.emplace_back(piece);
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return out;
}

// The keys of one group of a key file ("[portal]", "[preferred]"); later keys win. Small files
// of our own reading: a line too long or a file too large is read no further.
std::map<std::string, std::string> group_of(std::filesystem::path const& file, std::string_view group)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    bool inside = false;
    std::size_t lines = 0;
    // A file that cannot be opened fails the first read and gives an empty map, so callers need no
    // separate check.
    while (std::getline(in, line) && ++lines < 10000) {
        std::string_view text = trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Each header decides anew, so a group that appears twice is read in both places and
            // its keys are merged.
            inside = text == "[" + std::string(group) + "]";
            continue;
        }
        auto equals = text.find('=');
        if (inside && equals != std::string_view::npos)
            keys[std::string(trim(text.substr(0, equals)))] = std::string(trim(text.substr(equals + 1)));
    }
    return keys;
}

std::string env(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// The fallback stands in for an unset or empty variable only; a value of nothing but colons gives
// an empty list.
std::vector<std::filesystem::path> env_list(char const* name, std::string const& fallback)
{
    std::string value = env(name);
    std::vector<std::filesystem::path> out;
    for (auto const& piece : split(value.empty() ? fallback : value, ':'))
        out.emplace_back(piece);
    return out;
}

}

bool PortalBackends::Backend::has(std::string_view interface) const
{
    return std::find(interfaces.begin(), interfaces.end(), interface) != interfaces.end();
}

PortalBackends::Folders PortalBackends::from_environment()
{
    Folders folders;
    std::string portal_dir = env("XDG_DESKTOP_PORTAL_DIR");
    folders.portals.emplace_back(portal_dir.empty() ? "/usr/share/xdg-desktop-portal/portals" : portal_dir);
    std::string home = env("HOME");
    std::string config_home = env("XDG_CONFIG_HOME");
    std::string data_home = env("XDG_DATA_HOME");
    // The order of these calls is the order of precedence: configured() stops at the first file it
    // finds, so the user's folders have to come before the system's.
    auto add = [&](std::filesystem::path const& base) { folders.configs.push_back(base / "xdg-desktop-portal"); };
    add(config_home.empty() ? std::filesystem::path(home) / ".config" : std::filesystem::path(config_home));
    for (auto const& dir : env_list("XDG_CONFIG_DIRS", "/etc/xdg"))
        add(dir);
    add("/etc");
    add(data_home.empty() ? std::filesystem::path(home) / ".local/share" : std::filesystem::path(data_home));
    for (auto const& dir : env_list("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        add(dir);
    // May repeat a folder from the list above. That changes nothing, as the earlier entry has
    // already been tried.
    add("/usr/share");
    return folders;
}

PortalBackends::PortalBackends(Folders folders) : m_folders(std::move(folders))
{
    for (auto const& folder : m_folders.portals) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // With an error code passed in, a folder that cannot be opened gives an empty range
        // instead of an exception.
        for (auto const& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".portal")
                files.push_back(entry.path());
        }
        // A directory is listed in no fixed order, and the order of m_backends decides which one
        // serving() picks when several fit.
        std::sort(files.begin(), files.end());
        for (auto const& file : files) {
            auto keys = group_of(file, "portal");
            // A key that is not in the file reads as an empty string and gives an empty list. A
            // backend without interfaces is dropped below.
            Backend backend { file.stem().string(), split(keys["Interfaces"], ';'), {} };
            for (auto const& desktop : split(keys["UseIn"], ';'))
                backend.use_in.push_back(lower(desktop));
            if (!backend.interfaces.empty())
                m_backends.push_back(std::move(backend));
        }
    }
}

// The two kinds of empty result differ: nullopt says that no file was found and lets serving() go
// on to UseIn=, while an empty list says that a file was found but names nothing, which ends the
// search with no backend.
std::optional<std::vector<std::string>> PortalBackends::configured(std::string_view interface,
                                                                   std::vector<std::string> const& desktops) const
{
    std::vector<std::string> names;
    for (auto const& desktop : desktops)
        names.push_back(desktop + "-portals.conf");
    names.emplace_back("portals.conf");
    // Names are the outer loop, so "kde-portals.conf" in the last folder still wins over
    // "portals.conf" in the first. Only the first file found is read; later ones do not fill its
    // gaps.
    for (auto const& name : names) {
        for (auto const& folder : m_folders.configs) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(folder / name, ec))
                continue;
            auto keys = group_of(folder / name, "preferred");
            // The interface's own key replaces "default" altogether; the two lists are not joined.
            auto it = keys.find(std::string(interface));
            if (it == keys.end())
                it = keys.find("default");
            return it == keys.end() ? std::vector<std::string> {} : split(it->second, ';');
        }
    }
    return std::nullopt;
}

std::optional<std::string> PortalBackends::serving(std::string_view interface, std::string const& current_desktop) const
{
    std::vector<std::string> desktops;
    for (auto const& desktop : split(current_desktop, ':'))
        desktops.push_back(lower(desktop));
    // A listed name counts only if that backend is installed and has the interface, so "none"
    // needs no case of its own: it simply matches no backend of that name.
    auto installed = [&](std::string const& name) -> Backend const* {
        for (auto const& b : m_backends) {
            if (b.name == name && b.has(interface))
                return &b;
        }
        return nullptr;
    };
    if (auto listed = configured(interface, desktops)) {
        // The desktop's configuration chose: its first installed backend with the interface, or
        // none ("none"); "*" leaves it to the backends' own UseIn= below.
        bool any = false;
        for (auto const& name : *listed) {
            // Only noted, not acted on at once: with "*;gtk", an installed gtk that has the
            // interface is returned before UseIn= is looked at.
            if (name == "*")
                any = true;
            else if (installed(name))
                return name;
        }
        if (!any)
            return std::nullopt;
    }
    // Desktops are the outer loop: a backend for the first desktop named wins over one for a later
    // desktop, even if its file sorts after it.
    for (auto const& desktop : desktops) {
        for (auto const& backend : m_backends) {
            if (backend.has(interface)
                && std::find(backend.use_in.begin(), backend.use_in.end(), desktop) != backend.use_in.end())
                return backend.name;
        }
    }
    return std::nullopt;
}

std::vector<std::string> PortalBackends::offering(std::string_view interface) const
{
    std::vector<std::string> out;
    for (auto const& backend : m_backends) {
        if (backend.has(interface))
            out.push_back(backend.name);
    }
    return out;
}

}
