// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::host {

// The `lumora` program: settings, platform services, scenes, the desktop host and the run options
// (--script, --dump-tree, --screenshot, --quit-after, --headless). Returns the exit status: 0, 1
// when the host cannot start, 2 for bad settings, 3 for a script that does not parse or fails.
int run_program(int argc, char** argv);

}
