#include "platform/services/wallpaper/WallpaperFiles.h"

#include "platform/services/gallery/NewFile.h"

#include <algorithm>
#include <vector>

namespace lumora::services {

namespace {

// "background.png" or "background-N.png".
bool belongs_to(std::string const& file_name, std::string const& kind)
{
    if (file_name == kind + ".png")
        return true;
    std::string prefix = kind + "-";
    if (!file_name.starts_with(prefix) || !file_name.ends_with(".png"))
        return false;
    std::string number = file_name.substr(prefix.size(), file_name.size() - prefix.size() - 4);
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}

Result<std::filesystem::path, std::string> WallpaperFiles::write(std::string const& kind,
                                                                 std::span<std::uint8_t const> png)
{
    auto file = write_file(m_folder, kind, png);
    if (file)
        written(*file, kind);
    return file;
}

Result<std::filesystem::path, std::string> WallpaperFiles::write_file(std::filesystem::path const& folder,
                                                                      std::string const& kind,
                                                                      std::span<std::uint8_t const> png)
{
    auto file = NewFile::write(folder, kind + ".png", png);
    if (!file)
        return file.error();
    return *file;
}

void WallpaperFiles::taken(std::filesystem::path const& file)
{
    auto it = m_under_way.find(file);
    if (it == m_under_way.end())
        return;
    std::string kind = it->second;
    m_under_way.erase(it);
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        auto const& path = entry.path();
        if (path != file && !m_under_way.contains(path) && belongs_to(path.filename().string(), kind))
            std::filesystem::remove(path, ec);
    }
}

void WallpaperFiles::offered(std::filesystem::path const& file) { m_under_way.erase(file); }

void WallpaperFiles::not_taken(std::filesystem::path const& file)
{
    if (m_under_way.erase(file) == 0)
        return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool WallpaperFiles::holds(std::string const& kind) const
{
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        if (belongs_to(entry.path().filename().string(), kind))
            return true;
    }
    return false;
}

void WallpaperFiles::forget(std::string const& kind)
{
    std::error_code ec;
    std::vector<std::filesystem::path> gone;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        if (belongs_to(entry.path().filename().string(), kind) && !m_under_way.contains(entry.path()))
            gone.push_back(entry.path());
    }
    for (auto const& path : gone)
        std::filesystem::remove(path, ec);
}

}
