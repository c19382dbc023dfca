// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/gallery/UserDirs.h"
#include "platform/core/Trim.h"

#include "platform/store/Files.h"

#include <cstdlib>

namespace lumora::services {

namespace {

// A few lines of folder names.
constexpr std::uint64_t max_user_dirs_bytes = 64 * 1024;

// Unset and empty variables both come back as "", so the callers need only one test for a missing
// folder.
std::string env(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// Undoes the quoting of one value, and gives nothing when the text does not open with a quote,
// never closes it, or has more than blanks after the closing one.
std::optional<std::string> unquote(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        // Escapes are taken before the quote test, so an escaped quote is kept as text and does
        // not end the value.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
            continue;
        }
        if (c == '"')
            return trim(value.substr(i + 1)).empty() ? std::optional(out) : std::nullopt;
        out += c;
    }
    return std::nullopt; // no closing quote
}

}

// Scans the whole text and keeps the last usable value; a later line that is malformed or relative
// is skipped and leaves an earlier result in place.
std::optional<std::filesystem::path> UserDirs::lookup(std::string_view file_text, std::string_view key,
                                                      std::filesystem::path const& home)
{
    std::optional<std::filesystem::path> found;
    while (!file_text.empty()) {
        auto end = file_text.find('\n');
        std::string_view line = trim(file_text.substr(0, end));
        file_text = end == std::string_view::npos ? std::string_view() : file_text.substr(end + 1);
        if (line.empty() || line.front() == '#' || !line.starts_with(key))
            continue;
        // What follows the key must start with "=", so a longer name that merely begins with the
        // key is passed over.
        std::string_view rest = trim(line.substr(key.size()));
        if (rest.empty() || rest.front() != '=')
            continue;
        auto value = unquote(trim(rest.substr(1)));
        if (!value)
            continue;
        if (*value == "$HOME" || value->starts_with("$HOME/")) {
            if (home.empty())
                continue;
            // Drops the five characters of "$HOME", then the slashes, since joining an absolute
            // tail would replace home: "$HOME//Pics" gives "Pics", and "$HOME/" gives home itself.
            std::string tail = value->substr(5);
            while (!tail.empty() && tail.front() == '/')
                tail.erase(0, 1);
            found = tail.empty() ? home : home / tail;
        } else if (!value->empty() && value->front() == '/') {
            found = std::filesystem::path(*value);
        }
        // Later lines win, as they would for the shell that normally reads the file.
    }
    return found;
}

std::filesystem::path UserDirs::pictures_folder()
{
    std::filesystem::path home = env("HOME");
    std::filesystem::path config = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one. Without a home folder config stays
    // empty and the file is not looked for.
    if (config.empty() || !config.is_absolute())
        config = home.empty() ? std::filesystem::path() : home / ".config";
    if (!config.empty()) {
        if (auto text = store::read_file(config / "user-dirs.dirs", max_user_dirs_bytes)) {
            if (auto pictures = lookup(*text, "XDG_PICTURES_DIR", home))
                return *pictures;
        }
    }
    return home.empty() ? std::filesystem::path() : home / "Pictures";
}

std::string UserDirs::shown(std::filesystem::path const& path, bool tilde)
{
    char const* home_value = std::getenv("HOME");
    if (!home_value || *home_value != '/')
        return path.string();
    std::filesystem::path home = std::filesystem::path(home_value).lexically_normal();
    // Compared by text alone, so the path need not exist. With home /home/ann, /srv/a.jpg becomes
    // "../../srv/a.jpg", and the leading ".." shows that it lies outside.
    std::filesystem::path relative = path.lexically_normal().lexically_relative(home);
    if (relative.empty() || *relative.begin() == "..")
        return path.string();
    return (tilde ? "~/" : "") + relative.string();
}

}
