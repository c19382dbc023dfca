// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/portal/DesktopSession.h"
#include "platform/services/wallpaper/Monitor.h"
#include "platform/services/wallpaper/MonitorListError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// How one desktop lists its monitors: a program and the reader of what it prints, or a question
// asked in this process where the desktop has an interface for it (the X server's RandR).
struct MonitorQuery {
    std::function<Result<std::vector<Monitor>, MonitorListError>(DesktopSession const&)> ask; // when set, no program
    std::optional<BusMethod> method; // a method on the session bus, when set, read by `read_reply`
    std::function<Result<std::vector<Monitor>, MonitorListError>(sd_bus_message*)> read_reply;
    std::vector<std::string> argv;
    std::string asked; // who answers, for messages ("sway")
    std::function<Result<std::vector<Monitor>, MonitorListError>(std::string_view)> read; // the reply's reader
    std::string caveat; // what the sizes may not say, for the log
};

// One program run of a per-monitor set, and the pictures it hands over.
struct EachMonitorStep {
    std::vector<std::string> argv;
    std::vector<std::filesystem::path> pictures;
    bool required = true; // a step whose failure does not fail the set (GNOME's dark variant)
    // Why the program's reply says it did not do it; empty when it did (or when the reply says
    // nothing). Asked whatever the exit status, so a failure can be told in the program's own words.
    std::function<std::string(ProcessResult const&)> refused;
    // Instead of a program, a script Plasma runs (its method on the session bus), and why what it
    // printed says it did not do it.
    std::optional<BusMethod> method;
    std::function<std::string(std::string const& printed)> refused_printed;
};

// A monitor and the file written for it.
struct MonitorFile {
    Monitor monitor;
    std::filesystem::path file;
};

// The programs behind a picture on each monitor, per desktop kind: the query, and the steps of a
// set once the pictures are files. GNOME has no per-monitor setting: its pictures are composed
// into one image that spans the monitors, so its steps take that one file.
class MonitorWays {
public:
    // Why this desktop cannot set a picture on each monitor; empty when it can.
    static std::string unsupported(DesktopKind kind);
    static MonitorQuery query(DesktopKind kind);
    static std::vector<EachMonitorStep> steps(DesktopKind kind, std::vector<MonitorFile> const& files);
    // Whether the desktop takes one image over all monitors rather than one per monitor.
    static bool spans(DesktopKind kind) { return kind == DesktopKind::Gnome; }
    // Whether the desktop places the pictures by their order alone (feh: file N on Xinerama
    // screen N), so the monitors are asked for again right before a set.
    static bool by_order(DesktopKind kind) { return kind == DesktopKind::PlainX11; }
};

}
