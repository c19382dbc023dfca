// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/RotationInterval.h"
#include "platform/core/PathError.h"
#include "platform/core/Result.h"
#include "platform/services/links/ProcessLauncher.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// Why the timer could not be put on or taken off: the kind, and its cause as a value (the unit file
// and the system's reason, the systemctl call and how it ended, the load state systemd gave).
// Worded by describe() where it is shown.
struct RotationTimerError {
    enum class Kind { NotUtf8, UnitFile, UnitIsFolder, CommandNotStarted, CommandFailed, NotLoaded, LoadNotSaid };
    RotationTimerError(Kind error_kind, std::string error_subject = {})
        : kind(error_kind)
        , subject(std::move(error_subject))
    {
    }

    Kind kind = Kind::CommandFailed;
    // NotUtf8: the argument; UnitIsFolder: the file; the commands: their words; NotLoaded: the state.
    std::string subject;
    PathError file;                // UnitFile
    services::LaunchError launch;  // CommandNotStarted
    services::ProcessResult ended; // CommandFailed
};
// "`systemctl --user daemon-reload` failed (exit status 1: ...)",
// "/home/u/.config/systemd/user/lumora-rotate.timer could not be written (rename: ...)", ...
std::string describe(RotationTimerError const& error);

// The systemd user units that change the wallpaper by themselves: "lumora-rotate.service" runs one
// rotation, "lumora-rotate.timer" starts it at the chosen interval. They are written into the
// user's unit folder, then taken up by the user's service manager with `systemctl --user`,
// started through the process launcher, so nothing blocks: `done` runs from the launcher's poll(),
// on the UI thread. The launcher must outlive what is under way; nothing else is held.
//
// The service runs with the user manager's environment. A desktop session puts its display into
// it (DISPLAY, WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP; GNOME and Plasma themselves, sway and X11
// sessions through their systemd hooks), so the unit names no display of its own: one written
// into it would be wrong after the next login. The service is part of the graphical session and
// starts after it.
class RotationTimer {
public:
    using Done = std::function<void(Result<Ok, RotationTimerError>)>;

    static constexpr char const* service_name = "lumora-rotate.service";
    static constexpr char const* timer_name = "lumora-rotate.timer";

    RotationTimer(std::filesystem::path unit_folder, services::ProcessLauncher& launcher);

    // $XDG_CONFIG_HOME/systemd/user (~/.config/systemd/user when unset or not absolute).
    static std::filesystem::path default_unit_folder();
    // The absolute path of the program that is running, which the service starts again.
    static std::string program_path();

    static std::string service_text(std::vector<std::string> const& command);
    static std::string timer_text(RotationInterval const& every);
    // The command as an ExecStart= line's value: each argument that needs it in double quotes,
    // with systemd's escapes ("%%" for %, "$$" for $, backslash escapes inside the quotes).
    static std::string exec_line(std::vector<std::string> const& argv);

    // The interval of the timer in the unit folder, read back from its file; none without one.
    std::optional<RotationInterval> installed() const;

    // Writes both units (atomically), reloads the manager and enables and starts the timer; a timer
    // that was on already is restarted, so the new interval counts from now. When a new timer does
    // not come on, the units written for it go again.
    void install(RotationInterval const& every, std::vector<std::string> const& command, Done done);
    // Disables and stops the timer, removes both units and reloads the manager. Done at once when
    // no unit is there.
    void remove(Done done);

    std::filesystem::path service_file() const { return m_folder / service_name; }
    std::filesystem::path timer_file() const { return m_folder / timer_name; }

private:
    std::filesystem::path m_folder;
    services::ProcessLauncher* m_launcher = nullptr;
};

}
