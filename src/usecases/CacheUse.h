#pragma once

#include <chrono>

namespace lumora {

// How long a reply kept in the disk cache is used without asking the server again. A picture of
// an identifier does not change, so its copy is checked once a week; the catalog does (likes,
// keywords, new pictures), so its copy is shown at once and checked on every start, and a
// changed catalog is what the next start shows.
struct CacheUse {
    static constexpr std::chrono::seconds pictures = std::chrono::hours(24 * 7);
    static constexpr std::chrono::seconds catalog = std::chrono::seconds(0);
};

}
