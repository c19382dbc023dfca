// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// rotation.json over any content: reading never fails the rotation, and what is written reads
// back as the same places (a second write gives the same bytes).
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "usecases/RotationState.h"
#include "platform/store/Files.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const& folder = fuzz::temp_folder("rotation");
    auto const file = folder / "rotation.json";
    FUZZ_REQUIRE(fuzz::write_plainly(file, fuzz::as_text(data, size)));
    RotationState state = RotationState::read(file);
    auto const first = folder / "first.json";
    auto const second = folder / "second.json";
    FUZZ_REQUIRE(state.write(first).ok());
    FUZZ_REQUIRE(RotationState::read(first).write(second).ok());
    FUZZ_REQUIRE(store::read_file(first).value() == store::read_file(second).value());
    Log::instance().clear();
    return 0;
}
