// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The settings file: whatever it holds, accepted settings are within their checks (web addresses
// by the one rule, durations above 0 and at most a day).
#include "FuzzCheck.h"
#include "usecases/Settings.h"
#include "platform/net/WebAddress.h"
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

std::filesystem::path settings_file()
{
    if (!made_folder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-fuzz-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        made_folder = new std::filesystem::path(pattern);
        std::atexit(remove_made_folder);
    }
    return *made_folder / "lumora.toml";
}

bool duration(double seconds) { return seconds > 0 && seconds <= 86'400; }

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
    FUZZ_REQUIRE(write_plainly(settings_file(), fuzz::as_text(data, size)));
    char program[] = "lumora";
    char* argv[] = { program, nullptr };
    auto settings = parse_settings(1, argv, settings_file());
    if (!settings) {
        FUZZ_REQUIRE(!settings.error().message.empty());
        return 0;
    }
    FUZZ_REQUIRE(net::web_address_problem(settings->server).empty());
    FUZZ_REQUIRE(net::web_address_problem(settings->link).empty());
    FUZZ_REQUIRE(settings->probe.empty() || net::web_address_problem(settings->probe).empty());
    FUZZ_REQUIRE(duration(settings->connect_timeout));
    FUZZ_REQUIRE(duration(settings->transfer_timeout));
    return 0;
}
