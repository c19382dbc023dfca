// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "actions/PictureActions.h"

#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/services/PermissionService.h"
#include "platform/services/overlays/NoticeBoard.h"

#include <cctype>

namespace lumora {

namespace {

// Small steps for acting on the open picture: taking its texture, naming the gallery copy, asking
// for the storage permission and reporting an enlarged picture. They keep no state and work on the
// engine or hub passed in. A refusal comes back as null or false, so a caller tests the result
// before it goes on; the user's notice appears only where a notice board exists.
constexpr char const* storage_permission = "android.permission.WRITE_EXTERNAL_STORAGE";

}

gfx::TextureRef action_picture(GameManager const& manager, engine::ImageView const* view, std::string const& refused)
{
    gfx::TextureRef texture = view ? view->texture : nullptr;
    std::string why;
    // The null test comes first, so a view without a texture gets its own reason and the hub is
    // asked only about a real one.
    if (!texture)
        why = "there is no picture open";
    else if (manager.IsLoadingPicture(texture))
        why = "the picture has not arrived yet";
    if (why.empty())
        return texture;
    if (auto* notices = manager.engine().find_service<services::NoticeBoard>())
        notices->show(refused + ": " + why);
    return nullptr;
}

// The upper bound is exclusive: a draw of 42 with ".png" gives "42.png". Nothing here looks for an
// existing file, so two calls can return the same name.
std::string gallery_file_name(engine::Engine& engine, std::string const& ending)
{
    // 1 to 99,999 in decimal: no leading zeros, at most five digits.
    return std::to_string(engine.service<Random>().range(1, 100000)) + ending;
}

bool storage_permission_granted(engine::Engine& engine)
{
    services::PermissionAnswer answer = engine.service<services::PermissionService>().request(storage_permission);
    if (answer == services::PermissionAnswer::Granted) {
        log_line("WRITE_EXTERNAL_STORAGE iznimiz var!");
        return true;
    }
    log_line(std::string("İzin durumu: ") + services::to_string(answer));
    // Nothing else would say why the tap did nothing: the chooser shows no spinner at all.
    if (auto* notices = engine.find_service<services::NoticeBoard>())
        notices->show(std::string("Could not set the wallpaper: the permission to save pictures was not granted (")
                      + services::to_string(answer) + ")");
    return false;
}

void show_enlarged_notice(engine::Engine& engine, std::string const& note)
{
    // This also guards the code below: an empty note has no first letter, and substr(1) on it
    // would throw.
    if (note.empty())
        return;
    log_line("Screen: " + note);
    if (auto* notices = engine.find_service<services::NoticeBoard>())
        notices->show(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(note[0]))))
                      + note.substr(1));
}

}
