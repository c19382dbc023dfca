// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "actions/RotationChoice.h"

#include "platform/engine/Scene.h"
#include "usecases/RotationRequest.h"
#include "usecases/RotationTimer.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/overlays/NoticeBoard.h"

#include <array>

namespace lumora {

namespace {

// The choices in the order of their buttons; "off" first.
constexpr std::array<char const*, 4> choices { "off", "1h", "3h", "daily" };

// `lumora rotate` as the service runs it: this layout's favourites, onto the home screen, from the
// same server and folders as the app that chose it.
std::vector<std::string> rotation_command(Settings const& settings, protocol::Layout layout)
{
    RotationRequest request;
    request.set = layout;
    request.app_flags = RotationRequest::app_flags_of(settings);
    // The program's path has to be the first element; the request's arguments follow in their own
    // order.
    std::vector<std::string> command { RotationTimer::program_path() };
    auto line = request.command_line();
    command.insert(command.end(), line.begin(), line.end());
    return command;
}

}

void RotationChoice::choose(std::string const& word)
{
    auto* launcher = engine().find_service<services::ProcessLauncher>();
    auto* notices = engine().find_service<services::NoticeBoard>();
    auto* settings = engine().find_service<Settings>();
    auto const layout = protocol::main_scene_layout(scene().name());
    // A tap during a change ends here without a notice, as does one in a scene whose name gives no
    // layout.
    if (!launcher || !settings || !layout || changing)
        return;
    // Left empty, this means "off" for the rest of the function, both in the choice of install or
    // remove and in the wording of the outcome.
    std::optional<RotationInterval> every;
    if (word != "off") {
        every = RotationInterval::parse(word);
        // An unknown word leaves before changing is set, so it cannot lock the choice.
        if (!every)
            return;
    }
    // Set before the timer is touched, so an outcome delivered during install or remove still
    // finds it true and clears it afterwards.
    changing = true;
    // The outcome may come after choose has returned, so the callback holds a handle that can be
    // tested and its own copy of the interval. "daily" gives "Wallpaper changes daily"; a failed
    // removal gives "Wallpaper rotation not turned off: " and the error.
    auto done = [self = engine::Handle<RotationChoice>(this), notices, every](Result<Ok, RotationTimerError> outcome) {
        std::string text = !outcome
            ? std::string(every ? "Wallpaper rotation not turned on: " : "Wallpaper rotation not turned off: ")
                + describe(outcome.error())
            : every ? "Wallpaper changes " + std::string(every->daily ? "daily" : "every " + every->label())
                    : std::string("Wallpaper rotation is off");
        log_line(text);
        // The notice board outlives the scene; the panel may have gone with it meanwhile.
        if (notices)
            notices->show(text);
        if (self) {
            self->changing = false;
            // Runs after a failure too: the marks are read back from the timer, so they show what
            // is installed and not what was tapped.
            self->mark();
        }
    };
    RotationTimer timer(RotationTimer::default_unit_folder(), *launcher);
    if (every)
        timer.install(*every, rotation_command(*settings, *layout), done);
    else
        timer.remove(done);
}

void RotationChoice::mark()
{
    auto* launcher = engine().find_service<services::ProcessLauncher>();
    if (!launcher)
        return;
    std::optional<RotationInterval> on = RotationTimer(RotationTimer::default_unit_folder(), *launcher).installed();
    std::string const current = on ? on->word() : "off";
    // Stops at the shorter list, so a scene with fewer marks is fine. With "3h" installed only
    // index 2 is shown; a word outside the list hides them all.
    for (std::size_t i = 0; i < marks.size() && i < choices.size(); ++i) {
        if (engine::Object* shown = marks[i].get())
            shown->set_shown(current == choices[i]);
    }
}
}
