// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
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

// As start_xvfb, with a screen of that size.
std::optional<ChildProcess> start_xvfb_sized(std::string& display, std::string& why, std::filesystem::path const& log,
                                             int width, int height);

// The outer rectangle (the window manager's frame included) of the top-level window of the
// process `pid`, in root coordinates; none, with the reason in `why`, when there is no such window.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};
std::optional<ScreenRect> framed_rect_of(std::string const& display, pid_t pid, std::string& why);

// Moves the X pointer to (x, y) in the top-level window of the process `pid`, as a mouse would.
bool move_pointer_into(std::string const& display, pid_t pid, int x, int y, std::string& why);

// What a window manager's close button does: a WM_DELETE_WINDOW message to the top-level window
// of the process `pid` on `display`. False, with the reason in `why`, when there is no such window
// or no X library to send it with.
bool close_window_of(std::string const& display, pid_t pid, std::string& why);

}
