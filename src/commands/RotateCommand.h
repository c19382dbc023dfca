#pragma once

namespace lumora::host {

// `lumora rotate [--shuffle] [--from favourites|popular|keyword:X]
// [--target home|lock|both|each-monitor] [--set Phone|Tablet]`, with the app's own flags after them
// (--server, --data-dir, ...): sets the next picture of the source as the wallpaper, through the
// app's wallpaper service (each monitor: the picture of the monitor's shape, cut to it), and keeps
// its place for the next run. `--every 1h|3h|daily|<N>h|<N>min` installs a systemd user timer that
// runs it so; `--stop` removes that timer. One line on standard output says what happened.
// Returns the exit status: 0 done, 1 failed, 2 bad arguments.
int run_rotate_command(int argc, char** argv);

}
