// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// prefs.json over any content: the store either takes it or sets it aside byte for byte; what it
// holds, saved, reads back the same in the next run.
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "platform/store/Files.h"
#include "platform/store/PrefsStore.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const& folder = fuzz::temp_folder("prefs");
    auto const file = folder / "prefs.json";
    auto aside = file;
    aside += ".unreadable";
    std::filesystem::remove(aside);
    std::string_view const bytes = fuzz::as_text(data, size);
    FUZZ_REQUIRE(fuzz::write_plainly(file, bytes));
    store::PrefsStore prefs(file);
    if (std::filesystem::exists(aside))
        FUZZ_REQUIRE(store::read_file(aside).value() == bytes);
    // A write makes the file the store's own; the next run reads what this one holds.
    prefs.set_text("fuzz", "value");
    store::PrefsStore again(file);
    FUZZ_REQUIRE(again.get_text("fuzz") == "value");
    for (char const* key : { "OrjinalVeri", "Ses", "layout", "fuzz" }) {
        FUZZ_REQUIRE(again.has(key) == prefs.has(key));
        FUZZ_REQUIRE(again.get_text(key) == prefs.get_text(key));
        FUZZ_REQUIRE(again.get_int(key) == prefs.get_int(key));
    }
    Log::instance().clear();
    return 0;
}
