// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Resources.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"

#include <cstdlib>

namespace lumora::store {

namespace {

// The app's own texts (the seed favourites, lists) are small.
constexpr std::uint64_t max_text_resource_bytes = std::uint64_t { 16 } << 20;

// The order is the priority, as find_with() stops at the first match. The empty extension tries
// the name as given, so a caller may also pass "list.txt".
constexpr char const* text_extensions[] = { ".json", ".txt", "" };
constexpr char const* picture_extensions[] = { ".png", ".jpg" };
constexpr char const* all_extensions[] = { ".json", ".txt", ".png", ".jpg", "" };

// Judges the name's parts without looking at the disk. Any ".." part is refused, even in "a/../b",
// but "a..b" passes because only a whole part counts. Absolute names must go because joining one
// to m_folder would discard m_folder.
bool stays_inside(std::filesystem::path const& name)
{
    if (name.empty() || name.is_absolute() || name.has_root_name())
        return false;
    for (auto const& part : name) {
        if (part == "..")
            return false;
    }
    return true;
}

}

Resources::Resources(std::filesystem::path assets_dir) : m_folder(std::move(assets_dir)) { }

std::optional<std::filesystem::path> Resources::find_with(std::string_view name,
                                                          std::span<char const* const> extensions) const
{
    std::filesystem::path const relative(name);
    if (!stays_inside(relative))
        return std::nullopt;
    for (char const* extension : extensions) {
        std::filesystem::path candidate = m_folder / relative;
        // Appends to the text instead of replacing an extension, so a dot in the name survives:
        // "v1.2" becomes "v1.2.json", not "v1.json".
        candidate += extension;
        std::error_code error;
        // A folder of that name, or a path that cannot be examined, counts as no match and the
        // next extension is tried; the error overload keeps this from throwing.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Resources::find(std::string_view name) const
{
    return find_with(name, all_extensions);
}

Result<std::string, FileError> Resources::text(std::string_view name) const
{
    auto const path = find_with(name, text_extensions);
    if (!path)
        return FileError::NotFound;
    return read_file(*path, max_text_resource_bytes);
}

Result<gfx::Image, FileError> Resources::picture(std::string_view name) const
{
    // One file is chosen before decoding: when the .png exists but does not decode, the .jpg is
    // not tried.
    auto const path = find_with(name, picture_extensions);
    if (!path)
        return FileError::NotFound;
    auto bytes = read_file(*path, gfx::max_picture_file_bytes);
    if (!bytes)
        return bytes.error();
    auto image = gfx::decode_image(std::span(reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size()));
    if (!image) {
        log_line("Resource picture " + path->string() + " unreadable: " + gfx::to_string(image.error()));
        return FileError::ReadFailed;
    }
    return std::move(image.value());
}

std::filesystem::path Resources::default_assets_dir()
{
    // Taken as it stands, without checking that the folder exists.
    if (char const* chosen = std::getenv("LUMORA_ASSETS"); chosen && *chosen)
        return chosen;
    std::error_code error;
    // Starting from the program's own path makes the next lookups independent of the current
    // folder.
    auto const program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = program.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, error))
            return beside;
#ifdef LUMORA_ASSETS_FROM_BIN
        // Installed: bin/lumora and share/lumora.
        auto installed = (program.parent_path() / LUMORA_ASSETS_FROM_BIN).lexically_normal();
        if (std::filesystem::is_directory(installed, error))
            return installed;
#endif
    }
    return "assets";
}

}
