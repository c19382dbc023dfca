// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/RotationTimer.h"

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>

namespace lumora {

namespace {

// A unit file is a few lines.
constexpr std::uint64_t max_unit_bytes = 64 * 1024;

// Characters an ExecStart= argument may hold unquoted: no quoting, escape, specifier ("%"),
// variable ("$") or separator means anything to systemd in them.
bool plain_argument(std::string const& argument)
{
    return !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("/_.,:=+@-").find(c) != std::string_view::npos;
    });
}

std::string quoted_argument(std::string const& argument)
{
    // A lone ";" separates commands; escaped, it is an argument.
    if (argument == ";")
        return "\\;";
    std::string out = "\"";
    for (char c : argument) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += { '\\', c };
        else if (c == '%')
            out += "%%";
        else if (c == '$')
            out += "$$";
        else if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else
            out += c;
    }
    return out + "\"";
}

// An argument as a message can show it: bytes outside printable ASCII as \xNN.
std::string bytes_shown(std::string const& argument)
{
    std::string out;
    for (char c : argument) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        }
    }
    return out;
}

// One step of installing or removing the units: a local change first when there is one, then a
// systemctl call. A step that is not required may fail without stopping the others.
struct Step {
    std::function<Result<Ok, RotationTimerError>()> local;
    std::vector<std::string> argv;
    bool required = true;
    // Reads what the program printed; a reason stops the steps.
    std::function<Result<Ok, RotationTimerError>(std::string const&)> check = {};
};

std::string command_text(std::vector<std::string> const& argv)
{
    std::string text;
    for (auto const& word : argv)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

RotationTimerError unit_file_error(PathError file)
{
    RotationTimerError error { RotationTimerError::Kind::UnitFile };
    error.file = std::move(file);
    return error;
}

void run_steps(services::ProcessLauncher& launcher, std::shared_ptr<std::vector<Step> const> steps, std::size_t next,
               RotationTimer::Done done)
{
    for (; next < steps->size(); ++next) {
        Step const& step = (*steps)[next];
        if (step.local) {
            if (auto changed = step.local(); !changed) {
                done(changed.error());
                return;
            }
        }
        if (step.argv.empty())
            continue;
        std::string what = command_text(step.argv);
        bool required = step.required;
        auto ended = [&launcher, steps, next, done, what, required](services::ProcessResult const& result) {
            if (!result.ok() && required) {
                RotationTimerError failed { RotationTimerError::Kind::CommandFailed, what };
                failed.ended = result;
                done(std::move(failed));
                return;
            }
            if (auto const& check = (*steps)[next].check; check && result.ok()) {
                if (auto fine = check(result.output); !fine) {
                    done(fine.error());
                    return;
                }
            }
            run_steps(launcher, steps, next + 1, done);
        };
        auto started = launcher.run(step.argv, ended);
        if (started)
            return;
        if (required) {
            RotationTimerError not_started { RotationTimerError::Kind::CommandNotStarted, what };
            not_started.launch = started.error();
            done(std::move(not_started));
            return;
        }
    }
    done(Ok {});
}

std::vector<std::string> systemctl(std::initializer_list<char const*> words)
{
    std::vector<std::string> argv { "systemctl", "--user" };
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
}

Result<Ok, RotationTimerError> write_unit(std::filesystem::path const& file, std::string const& text)
{
    if (auto written = write_file_atomically(file, text); !written)
        return unit_file_error({ PathError::Kind::Write, file, written.error() });
    return Ok {};
}

// Removes a unit file; anything else of that name (a folder) is not ours and stays.
Result<Ok, RotationTimerError> remove_unit(std::filesystem::path const& file)
{
    std::error_code error;
    auto status = std::filesystem::symlink_status(file, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return Ok {};
    if (status.type() == std::filesystem::file_type::directory)
        return RotationTimerError { RotationTimerError::Kind::UnitIsFolder, file.string() };
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return unit_file_error(PathError::from_errno(PathError::Kind::Remove, file));
    return Ok {};
}

bool file_there(std::filesystem::path const& file)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// A unit file that was there before this run, kept to be put back should the run fail.
std::optional<std::string> unit_before(std::filesystem::path const& file)
{
    auto text = store::read_file(file, max_unit_bytes);
    return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
}

// What the run wrote, so that undoing it touches nothing else.
struct Written {
    bool service = false;
    bool timer = false;
};

void undo_unit(std::filesystem::path const& file, bool written, std::optional<std::string> const& before)
{
    if (!written)
        return;
    auto undone = before ? write_unit(file, *before) : remove_unit(file);
    if (!undone)
        log_line("Wallpaper rotation: " + describe(undone.error()));
}

// systemd skips a line it cannot read and loads the unit without it (or not at all): the manager
// is asked how it took each unit, one load state a line ("loaded", "bad-setting", "error").
Result<Ok, RotationTimerError> units_loaded(std::string const& states)
{
    std::istringstream lines(states);
    int loaded = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        if (line != "loaded")
            return RotationTimerError { RotationTimerError::Kind::NotLoaded, line };
        ++loaded;
    }
    if (loaded != 2)
        return RotationTimerError { RotationTimerError::Kind::LoadNotSaid };
    return Ok {};
}

}

std::string describe(RotationTimerError const& error)
{
    switch (error.kind) {
    case RotationTimerError::Kind::NotUtf8:
        return "the command has an argument that is not UTF-8 text (" + bytes_shown(error.subject) + ")";
    case RotationTimerError::Kind::UnitFile: return describe(error.file);
    case RotationTimerError::Kind::UnitIsFolder:
        return error.subject + " is a folder, not a unit; it was left as it is";
    case RotationTimerError::Kind::CommandNotStarted:
        return "`" + error.subject + "` could not be started (" + describe(error.launch) + ")";
    case RotationTimerError::Kind::CommandFailed:
        return "`" + error.subject + "` failed (" + error.ended.describe() + ")";
    case RotationTimerError::Kind::NotLoaded:
        return "systemd did not take the units (load state \"" + error.subject + "\")";
    case RotationTimerError::Kind::LoadNotSaid: break;
    }
    return "systemd did not say how it took the units";
}

RotationTimer::RotationTimer(std::filesystem::path unit_folder, services::ProcessLauncher& launcher)
    : m_folder(std::move(unit_folder))
    , m_launcher(&launcher)
{
}

std::filesystem::path RotationTimer::default_unit_folder()
{
    return store::Folders::from_environment().config.parent_path() / "systemd" / "user";
}

std::string RotationTimer::program_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string RotationTimer::exec_line(std::vector<std::string> const& argv)
{
    std::string line;
    for (auto const& argument : argv) {
        if (!line.empty())
            line += ' ';
        line += plain_argument(argument) ? argument : quoted_argument(argument);
    }
    return line;
}

std::string RotationTimer::service_text(std::vector<std::string> const& command)
{
    return "[Unit]\n"
           "Description=Lumora: set the next wallpaper\n"
           "PartOf=graphical-session.target\n"
           "After=graphical-session.target\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart="
        + exec_line(command) + "\n";
}

std::string RotationTimer::timer_text(RotationInterval const& every)
{
    std::string timer;
    if (every.daily) {
        // Persistent= counts only with OnCalendar=: a day the machine was off is made up at the next start.
        timer = "OnCalendar=daily\n"
                "Persistent=true\n";
    } else {
        // OnUnitActiveSec= alone would never fire, since it counts from the service's last run:
        // OnActiveSec= starts the count when the timer comes on (enabled now, or at the next
        // login), so the first change comes one interval after it, not at once.
        timer = "OnActiveSec=" + every.span()
            + "\n"
              "OnUnitActiveSec="
            + every.span() + "\n";
    }
    return "[Unit]\n"
           "Description=Lumora: change the wallpaper "
        + std::string(every.daily ? "daily" : "every " + every.label())
        + "\n"
          "\n"
          "[Timer]\n"
        + timer + "Unit=" + service_name
        + "\n"
          "\n"
          "[Install]\n"
          "WantedBy=timers.target\n";
}

std::optional<RotationInterval> RotationTimer::installed() const
{
    auto text = store::read_file(timer_file(), max_unit_bytes);
    if (!text)
        return std::nullopt;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        if (line == "OnCalendar=daily")
            return RotationInterval::once_a_day();
        if (line.starts_with("OnUnitActiveSec="))
            return RotationInterval::parse(std::string_view(line).substr(16));
    }
    return std::nullopt;
}

void RotationTimer::install(RotationInterval const& every, std::vector<std::string> const& command, Done done)
{
    // A unit file is UTF-8 text: systemd ignores a line with other bytes, and the unit would load
    // without its command.
    for (auto const& argument : command) {
        if (!is_valid_utf8(argument)) {
            done(RotationTimerError { RotationTimerError::Kind::NotUtf8, argument });
            return;
        }
    }
    bool const was_on = file_there(timer_file());
    auto steps = std::make_shared<std::vector<Step>>();
    auto written = std::make_shared<Written>();
    std::string service = service_text(command);
    std::string timer = timer_text(every);
    steps->push_back({ [file = service_file(), service, written] {
                          auto outcome = write_unit(file, service);
                          written->service = outcome.ok();
                          return outcome;
                      },
                       {} });
    steps->push_back({ [file = timer_file(), timer, written] {
                          auto outcome = write_unit(file, timer);
                          written->timer = outcome.ok();
                          return outcome;
                      },
                       systemctl({ "daemon-reload" }) });
    steps->push_back(
        { {}, systemctl({ "show", "--property=LoadState", "--value", service_name, timer_name }), true, units_loaded });
    steps->push_back({ {}, systemctl({ "enable", "--now", timer_name }) });
    if (was_on)
        steps->push_back({ {}, systemctl({ "restart", timer_name }) });
    // A change that did not come on leaves the units as they were: only what this run wrote is
    // undone, a new unit goes and one that was there before gets its old text back (the manager
    // still runs the old timer), so the row marks what runs.
    auto undo
        = [written, service = service_file(), timer = timer_file(), service_before = unit_before(service_file()),
           timer_before = unit_before(timer_file()), done = std::move(done)](Result<Ok, RotationTimerError> outcome) {
              if (!outcome) {
                  undo_unit(timer, written->timer, timer_before);
                  undo_unit(service, written->service, service_before);
              }
              done(std::move(outcome));
          };
    run_steps(*m_launcher, steps, 0, std::move(undo));
}

void RotationTimer::remove(Done done)
{
    bool const timer_there = file_there(timer_file());
    if (!timer_there && !file_there(service_file())) {
        done(Ok {});
        return;
    }
    bool const daily = installed().value_or(RotationInterval {}).daily;
    auto steps = std::make_shared<std::vector<Step>>();
    if (timer_there)
        steps->push_back({ {}, systemctl({ "disable", "--now", timer_name }) });
    // A calendar timer keeps a stamp of its last run; it goes with the timer (a manager too old
    // to clean it is no reason to stop).
    if (timer_there && daily)
        steps->push_back({ {}, systemctl({ "clean", "--what=state", timer_name }), false });
    steps->push_back({ [file = timer_file()] { return remove_unit(file); }, {} });
    steps->push_back({ [file = service_file()] { return remove_unit(file); }, systemctl({ "daemon-reload" }) });
    run_steps(*m_launcher, steps, 0, std::move(done));
}

}
