// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// user-dirs.dirs over any text: a pictures folder found in it is an absolute path.
#include "FuzzCheck.h"
#include "platform/services/gallery/UserDirs.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto folder = services::UserDirs::lookup(fuzz::as_text(data, size), "XDG_PICTURES_DIR", "/home/someone");
    if (folder)
        FUZZ_REQUIRE(folder->is_absolute());
    return 0;
}
