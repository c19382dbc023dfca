// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The favourites reader over any file content: a file is kept only when it is a JSON array;
// anything else is set aside byte for byte, never lost and never left to be overwritten.
#include "FuzzCheck.h"
#include "usecases/FavouritesFile.h"
#include "platform/core/Log.h"
#include "platform/store/Files.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

using namespace lumora;

namespace {

// Made at the first input and removed at exit; never freed, as the exit handler needs it.
std::filesystem::path* made_folder = nullptr;

void remove_made_folder() { std::filesystem::remove_all(*made_folder); }

std::filesystem::path const& folder()
{
    if (!made_folder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-fuzz-favourites-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        made_folder = new std::filesystem::path(pattern);
        std::atexit(remove_made_folder);
        Log::instance().set_echo(false);
    }
    return *made_folder;
}

// Without the atomic writer's flush to the disk, which would make each input take milliseconds.
bool write_plainly(std::filesystem::path const& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes = fuzz::as_text(data, size);
    std::filesystem::path const file = folder() / "Favori.json";
    std::filesystem::path aside = file;
    aside += ".unreadable";
    std::filesystem::remove(aside);
    FUZZ_REQUIRE(write_plainly(file, bytes));

    auto favourites = FavouritesFile::read(file);
    if (favourites) {
        FUZZ_REQUIRE(favourites->document && favourites->document->root().is_array());
        FUZZ_REQUIRE(favourites->ids.size() <= favourites->document->root().size());
        FUZZ_REQUIRE(store::read_file(file).value() == bytes);
    } else {
        FUZZ_REQUIRE(!std::filesystem::exists(file));
        auto kept = store::read_file(aside);
        FUZZ_REQUIRE(kept.ok() && *kept == bytes);
    }
    Log::instance().clear();
    return 0;
}
