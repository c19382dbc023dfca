/*
 * Decides from the segments alone, without looking at the disk, whether a path may be served;
 * names are compared exactly, case included.
 */
#include "server/http/ServedFiles.h"

#include <string_view>

namespace lumora::server {

namespace {

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool is_collection_folder(std::string_view name) { return ends_with(name, "Photos") && name.front() != '.'; }

// front() needs a name that is not empty; is_served_file() has refused empty segments before it
// calls this.
bool is_picture_name(std::string_view name) { return name.front() != '.' && ends_with(name, ".jpg"); }

}

bool is_served_file(std::vector<std::string> const& segments)
{
    for (auto const& segment : segments) {
        if (segment.empty() || segment.front() == '.') {
            return false;
        }
    }
    if (segments.size() == 1) {
        return segments[0] == "OtherGames.txt";
    }
    if (segments.size() != 4 || !is_collection_folder(segments[1]) || !is_picture_name(segments[3])) {
        return false;
    }
    std::string_view const folder = segments[2];
    if (segments[0] == "WallpaperPhotos") {
        return folder == "PhoneSmall" || folder == "PhoneOrginal" || folder == "TabletSmall"
            || folder == "TabletOrginal";
    }
    // Symbols lie under the root spelled with a small "w", pictures under the capital one.
    return segments[0] == "wallpaperPhotos" && folder == "Symbols";
}

}
