// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The installed timer unit over any content: an interval read from it, written as a timer again,
// reads back as itself.
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "usecases/RotationTimer.h"
#include "platform/services/links/ProcessLauncher.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static services::ProcessLauncher launcher;
    RotationTimer timer(fuzz::temp_folder("timer"), launcher);
    FUZZ_REQUIRE(fuzz::write_plainly(timer.timer_file(), fuzz::as_text(data, size)));
    auto interval = timer.installed();
    if (!interval)
        return 0;
    FUZZ_REQUIRE(fuzz::write_plainly(timer.timer_file(), RotationTimer::timer_text(*interval)));
    FUZZ_REQUIRE(timer.installed() == interval);
    return 0;
}
