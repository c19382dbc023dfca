// The More panel's "Change wallpaper every:" choice: the systemd user timer that runs
// `lumora rotate` over the shown layout's favourites, put on, changed or taken off without
// blocking the frame loop (systemctl runs through the process launcher).
#include "usecases/RotationTimer.h"
#include "app/GameManager.h"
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
    std::vector<std::string> command {
        RotationTimer::program_path(),           "rotate",   "--from",       "favourites", "--target", "home", "--set",
        std::string(protocol::set_word(layout)), "--server", settings.server
    };
    if (!settings.data_dir.empty())
        command.insert(command.end(), { "--data-dir", settings.data_dir });
    if (!settings.cache_dir.empty())
        command.insert(command.end(), { "--cache-dir", settings.cache_dir });
    return command;
}

}

void GameManager::ChangeWallpaperEvery(std::string const& word)
{
    auto* launcher = engine().find_service<services::ProcessLauncher>();
    auto* notices = engine().find_service<services::NoticeBoard>();
    auto* settings = engine().find_service<Settings>();
    if (!launcher || !settings || !layout || RotationChanging)
        return;
    std::optional<RotationInterval> every;
    if (word != "off") {
        every = RotationInterval::parse(word);
        if (!every)
            return;
    }
    RotationChanging = true;
    auto done = [manager = Handle<GameManager>(this), notices, every](Result<Ok, std::string> outcome) {
        std::string text = !outcome
            ? std::string(every ? "Wallpaper rotation not turned on: " : "Wallpaper rotation not turned off: ")
                + outcome.error()
            : every ? "Wallpaper changes " + std::string(every->daily ? "daily" : "every " + every->label())
                    : std::string("Wallpaper rotation is off");
        log_line(text);
        // The notice board outlives the scene; the panel may have gone with it meanwhile.
        if (notices)
            notices->show(text);
        if (manager) {
            manager->RotationChanging = false;
            manager->MarkRotation();
        }
    };
    RotationTimer timer(RotationTimer::default_unit_folder(), *launcher);
    if (every)
        timer.install(*every, rotation_command(*settings, *layout), done);
    else
        timer.remove(done);
}

void GameManager::MarkRotation()
{
    auto* launcher = engine().find_service<services::ProcessLauncher>();
    if (!launcher)
        return;
    std::optional<RotationInterval> on = RotationTimer(RotationTimer::default_unit_folder(), *launcher).installed();
    std::string const current = on ? on->word() : "off";
    for (std::size_t i = 0; i < RotateMarks.size() && i < choices.size(); ++i) {
        if (Object* mark = RotateMarks[i].get())
            mark->set_shown(current == choices[i]);
    }
}

}
