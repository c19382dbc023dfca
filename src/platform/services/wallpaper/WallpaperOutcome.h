#pragma once

#include <functional>

namespace lumora::services {

// Told how every set ended, as its notice tells the user: whether the desktop now shows the new
// wallpaper. For callers with no screen to show the notice on (`lumora rotate`).
using WallpaperOutcome = std::function<void(bool set)>;

}
