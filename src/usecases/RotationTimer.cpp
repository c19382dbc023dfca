#include "usecases/RotationTimer.h"

#include "platform/core/FileWrites.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace lumora {

namespace {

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

// One step of installing or removing the units: a local change first when there is one, then a
// systemctl call. A step that is not required may fail without stopping the others.
struct Step {
    std::function<Result<Ok, std::string>()> local;
    std::vector<std::string> argv;
    bool required = true;
};

std::string command_text(std::vector<std::string> const& argv)
{
    std::string text;
    for (auto const& word : argv)
        text += (text.empty() ? "" : " ") + word;
    return text;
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
                done("`" + what + "` failed (" + result.describe() + ")");
                return;
            }
            run_steps(launcher, steps, next + 1, done);
        };
        auto started = launcher.run(step.argv, ended);
        if (started)
            return;
        if (required) {
            done("`" + what + "` could not be started (" + started.error() + ")");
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

Result<Ok, std::string> write_unit(std::filesystem::path const& file, std::string const& text)
{
    if (auto written = write_file_atomically(file, text); !written)
        return file.string() + " could not be written (" + written.error().message() + ")";
    return Ok {};
}

Result<Ok, std::string> remove_unit(std::filesystem::path const& file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error)
        return file.string() + " could not be removed (" + error.message() + ")";
    return Ok {};
}

bool file_there(std::filesystem::path const& file)
{
    std::error_code error;
    return std::filesystem::exists(file, error);
}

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
    auto text = store::read_file(timer_file());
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
    bool const was_on = file_there(timer_file());
    auto steps = std::make_shared<std::vector<Step>>();
    std::string service = service_text(command);
    std::string timer = timer_text(every);
    steps->push_back({ [file = service_file(), service] { return write_unit(file, service); }, {} });
    steps->push_back(
        { [file = timer_file(), timer] { return write_unit(file, timer); }, systemctl({ "daemon-reload" }) });
    steps->push_back({ {}, systemctl({ "enable", "--now", timer_name }) });
    if (was_on)
        steps->push_back({ {}, systemctl({ "restart", timer_name }) });
    // A change that did not come on leaves the units as they were: new ones go, replaced ones get
    // their old text back (the manager still runs the old timer), so the row marks what runs.
    auto old_service = store::read_file(service_file());
    auto old_timer = store::read_file(timer_file());
    auto undo = [was_on, service = service_file(), timer = timer_file(),
                 before_service = old_service ? std::optional<std::string>(*old_service) : std::nullopt,
                 before_timer = old_timer ? std::optional<std::string>(*old_timer) : std::nullopt,
                 done = std::move(done)](Result<Ok, std::string> outcome) {
        if (!outcome) {
            for (auto const& [file, before] :
                 { std::pair { timer, before_timer }, std::pair { service, before_service } }) {
                std::error_code ignored;
                if (was_on && before)
                    (void)store::write_file_atomic(file, *before);
                else
                    std::filesystem::remove(file, ignored);
            }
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
