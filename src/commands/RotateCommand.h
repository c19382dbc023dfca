// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/RotationInterval.h"
#include "usecases/RotationRequest.h"

#include <optional>

namespace lumora {
struct Settings;
}

namespace lumora::commands {

// What `lumora rotate` was asked: one rotation, or a timer that runs it (`--every`), or no more
// timer (`--stop`).
struct RotateArguments {
    RotationRequest request;
    std::optional<RotationInterval> every;
    bool stop = false;
};

// Sets the next picture of the source as the wallpaper, through the app's wallpaper service (each
// monitor: the picture of the monitor's shape, cut to it), and keeps its place for the next run;
// or installs or removes the systemd user timer that runs it. One line on standard output says
// what happened. Returns the exit status: 0 done, 1 failed, 2 bad arguments.
int run_rotate_command(RotateArguments const& arguments, Settings const& settings);

}
