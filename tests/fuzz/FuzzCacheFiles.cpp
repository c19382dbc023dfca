// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The disk cache's entry and pin files over any content: the cache never hands out bytes that are
// not the ones their entry names, stays within its cap but for pinned entries, and touches no
// file outside its folder.
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "platform/store/DiskCache.h"
#include "platform/store/Files.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

using namespace lumora;
using store::DiskCache;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const& root = fuzz::temp_folder("cache");
    auto const folder = root / "cache";
    auto const outside = root / "outside.txt";
    std::filesystem::remove_all(folder);
    FUZZ_REQUIRE(fuzz::write_plainly(outside, "someone else's"));
    {
        DiskCache made(folder, 64);
    }

    // The input: an entry file, then after a line "--" the pins of one group, then after another
    // "--" the bytes of the blob the entry names. The entry file is named after its second line,
    // as the cache names it, so the reader gets past the first check.
    std::string const text(fuzz::as_text(data, size));
    std::size_t const first = text.find("\n--\n");
    std::string const entry = text.substr(0, first);
    std::string const rest = first == std::string::npos ? std::string() : text.substr(first + 4);
    std::size_t const second = rest.find("\n--\n");
    std::string const pins = rest.substr(0, second);
    std::string const blob = second == std::string::npos ? std::string() : rest.substr(second + 4);
    std::vector<std::string> lines;
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string const address = lines.size() > 1 ? lines[1] : std::string("address");
    FUZZ_REQUIRE(fuzz::write_plainly(folder / "entries" / DiskCache::hash_name(address), entry));
    FUZZ_REQUIRE(fuzz::write_plainly(folder / "pins" / "favourites", pins));
    // The blob only where its name can be a file's (the cache itself takes only hex digits).
    auto const plain = [](std::string const& name) {
        return name.size() == 16
            && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
    };
    if (lines.size() > 2 && plain(lines[2]))
        FUZZ_REQUIRE(fuzz::write_plainly(folder / "blobs" / lines[2], blob));

    DiskCache cache(folder, 64);
    FUZZ_REQUIRE(cache.usable());
    if (auto hit = cache.find(address)) {
        FUZZ_REQUIRE(lines.size() > 2 && DiskCache::hash_name(hit->bytes) == lines[2]);
        FUZZ_REQUIRE(hit->bytes.size() <= 64);
    }
    FUZZ_REQUIRE(cache.size_bytes() <= 64 || cache.pinned(address));
    cache.store("another", "some bytes");
    FUZZ_REQUIRE(cache.find("another").value().bytes == "some bytes");
    FUZZ_REQUIRE(store::read_file(outside).value() == "someone else's");
    Log::instance().clear();
    return 0;
}
