// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace lumora {
struct Settings;
}

namespace lumora::commands {

// The lumora command line: the app's own flags, and the commands that run without a window as
// subcommands (`lumora rotate ...`, `lumora favourites export|import ...`), each taking the app's
// flags after its own. `lumora --help` lists them all; every subcommand has its own --help.
// Without a subcommand the app runs: run_app gets its settings. Returns the exit status.
int run_command_line(int argc, char** argv, std::function<int(Settings const&)> const& run_app);

}
