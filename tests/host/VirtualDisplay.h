#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumora::host::testing {

// Xvfb on a free display (it names the display itself), or none with the reason in `why`.
// LUMORA_XVFB names another X server program (or a missing one, to check the fallback).
// `screen` is the root window's size and depth ("1600x1200x24").
std::optional<ChildProcess> start_xvfb(std::string& display, std::string& why, std::filesystem::path const& log,
                                       std::string const& screen = "1600x1200x24");

// What a window manager's close button does: a WM_DELETE_WINDOW message to the top-level window
// of the process `pid` on `display`. False, with the reason in `why`, when there is no such window
// or no X library to send it with.
bool close_window_of(std::string const& display, pid_t pid, std::string& why);

}
