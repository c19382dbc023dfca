// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The real desktops the wallpaper tests meet, each started headless for one test: plain X11
// (Xvfb with RandR monitors, feh), sway (its headless backend, as an unprivileged user), GNOME
// (gnome-shell --headless on a private bus), KDE Plasma (kwin_wayland --virtual with plasmashell)
// and the systemd user manager. A desktop whose programs are not installed is skipped with the
// packages it needs; scripts/deps.sh installs them for ./check.
#include "support/ChildProcess.h"
#include "support/PictureFile.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include "platform/gfx/Image.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora::desktops {

using Env = std::map<std::string, std::string>;

// A rectangle of a screen, in its pixels.
struct Area {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The program found on PATH (or a path as it is).
std::optional<std::filesystem::path> find_program(std::string const& program);
// Whether every program is on PATH; otherwise the first one missing.
std::optional<std::string> missing_program(std::vector<std::string> const& programs);

// A program run to its end: its exit status (-1 when it could not run or was killed) and output.
struct Ran {
    int status = -1;
    std::string output;
};
Ran run(std::vector<std::string> argv, Env const& env, std::vector<std::string> unset = {},
        std::chrono::seconds limit = std::chrono::seconds(60));
// A program left running while the test looks at the desktop; its output goes to `log`.
std::optional<testing::ChildProcess> start_program(std::vector<std::string> argv, Env const& env,
                                                   std::vector<std::string> unset, std::filesystem::path const& log,
                                                   std::string& why_not);

// lumora-server with a seeded collection of a few pictures, on 127.0.0.1.
class Catalog {
public:
    explicit Catalog(std::string& why_not);
    std::string url() const { return m_server ? m_server->url() : ""; }

private:
    testing::TempDir m_dir;
    std::optional<testing::ServerProcess> m_server;
};

// The folders of one user of Lumora, and `lumora rotate` run as they would run it.
class LumoraUser {
public:
    LumoraUser();
    std::filesystem::path root() const { return m_dir.path(); }
    std::filesystem::path data() const { return m_dir / "data"; }
    void favourites(std::string const& list) const;
    // The first line of the output is the command's own.
    Ran rotate(std::vector<std::string> args, std::string const& server, Env const& desktop) const;
    // The command line of `lumora rotate`, and the user's own environment (HOME, XDG_*).
    std::vector<std::string> rotate_command(std::vector<std::string> args, std::string const& server) const;
    Env environment() const;
    // The newest wallpaper file of a kind ("background", "each-monitor-of-DP_2D1", ...), decoded.
    std::optional<gfx::Image> wallpaper(std::string const& kind) const;
    std::vector<std::string> wallpaper_files() const;

private:
    testing::TempDir m_dir;
};

// The mean difference of two pictures of one size, per channel (0 to 255); 255 for sizes that differ.
double difference(gfx::Image const& a, gfx::Image const& b);
// The picture as a fill of `width` x `height` shows it: scaled to cover, the overflow cut evenly.
gfx::Image filled(gfx::Image const& picture, int width, int height);
using testing::read_picture;

// ---- plain X11 ----
class XServer {
public:
    static std::optional<std::string> missing() { return missing_program({ "Xvfb", "xrandr", "feh" }); }
    // An Xvfb screen of that size with these monitors (xrandr --setmonitor; the first one primary).
    static std::unique_ptr<XServer> start(int width, int height, std::vector<Area> const& monitors,
                                          std::string& why_not);
    ~XServer();

    std::string const& display() const { return m_display; }
    // The environment of a plain X11 session (no desktop named, no session bus unless given).
    Env session(std::string const& bus = "unix:path=/nonexistent/lumora-test-bus") const;
    std::optional<gfx::Image> capture(Area const& area) const;

private:
    XServer() = default;
    std::optional<testing::ChildProcess> m_server;
    std::string m_display;
};

// A session bus of its own (dbus-daemon --session: the installed services can be started on it,
// the real desktop portal among them).
class SessionBus {
public:
    static std::unique_ptr<SessionBus> start(Env const& env, std::string& why_not);
    ~SessionBus();
    std::string const& address() const { return m_address; }

private:
    SessionBus() = default;
    testing::TempDir m_dir;
    std::optional<testing::ChildProcess> m_daemon;
    std::string m_address;
};

// ---- sway ----
class Sway {
public:
    static std::optional<std::string> missing()
    {
        return missing_program({ "sway", "swaybg", "swaymsg", "grim", "setpriv" });
    }
    static std::unique_ptr<Sway> start(std::string& why_not);
    ~Sway();

    Env session() const;
    Ran msg(std::vector<std::string> args) const;
    // The pixels an output shows (grim).
    std::optional<gfx::Image> capture(std::string const& output) const;

private:
    Sway() = default;
    testing::TempDir m_dir;
    std::optional<testing::ChildProcess> m_sway;
    std::filesystem::path m_runtime;
    std::string m_socket;
    std::string m_wayland;
};

// The uid the compositors run as: sway refuses root, and needs no passwd entry for it.
inline constexpr int desktop_uid = 4242;
// Makes a path and its parents readable (and passable) by the desktop's user.
void open_to_desktop(std::filesystem::path const& path);

}

namespace lumora::desktops {

// ---- GNOME ----
// gnome-shell --headless with virtual monitors side by side, on a session bus of its own (with
// the real desktop portal and its GNOME backend to be started on it) and an empty system bus.
class GnomeShell {
public:
    static std::optional<std::string> missing()
    {
        return missing_program({ "gnome-shell", "dbus-daemon", "gsettings", "busctl" });
    }
    static std::unique_ptr<GnomeShell> start(std::vector<Area> const& monitors, std::string& why_not);
    ~GnomeShell();

    Env session() const;
    // The portal's stored answer to "Allow applications to set backgrounds?".
    bool store_wallpaper_answer(bool yes) const;
    // Lays the virtual monitors out anew (DisplayConfig.ApplyMonitorsConfig, for this session):
    // each at its place, scale and rotation (Mutter's transform: 1 is turned 90 degrees).
    struct Placement {
        std::string connector;
        std::string mode; // "1280x800@60.000"
        int x = 0;
        int y = 0;
        double scale = 1;
        int transform = 0;
    };
    bool apply(std::vector<Placement> const& layout, std::string& why_not) const;
    // The screen inside the area, through gnome-shell's screenshot interface. The area is in
    // pixels; the shell is asked in its stage's units, `scale` pixels each.
    std::optional<gfx::Image> capture(Area const& area, int scale = 1) const;
    Ran busctl(std::vector<std::string> args) const;
    // The session's XDG_CONFIG_HOME, where the portal's GNOME backend copies the picture it sets.
    std::filesystem::path config_home() const { return m_dir / "config"; }

private:
    GnomeShell() = default;
    testing::TempDir m_dir;
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<SessionBus> m_system_bus;
    std::optional<testing::ChildProcess> m_shell;
    std::filesystem::path m_runtime;
};

}

namespace lumora::desktops {

// ---- KDE Plasma ----
// kwin_wayland --virtual (outputs of one size side by side) with plasmashell, on a session bus of
// its own. KWin's screenshot interface does not answer here: what Plasma shows is read back from
// what it holds, through its scripting.
class Plasma {
public:
    static std::optional<std::string> missing()
    {
        return missing_program({ "kwin_wayland", "plasmashell", "plasma-apply-wallpaperimage", "dbus-daemon" });
    }
    // `outputs` virtual outputs of width x height pixels each, at a scale.
    static std::unique_ptr<Plasma> start(int outputs, std::string& why_not, int width = 1280, int height = 800,
                                         int scale = 1);
    ~Plasma();

    Env session() const;
    // What the script printed, or why it could not run.
    std::optional<std::string> evaluate(std::string const& script, std::string* error = nullptr) const;
    // The picture file each screen's desktop holds (its Image, the file:// taken off), by screen.
    std::map<int, std::filesystem::path> images() const;
    // Why the last reading failed, for the test's message.
    std::string const& last_error() const { return m_last_error; }

private:
    Plasma() = default;
    testing::TempDir m_dir;
    std::unique_ptr<SessionBus> m_bus;
    std::optional<testing::ChildProcess> m_kwin;
    std::optional<testing::ChildProcess> m_activities;
    std::optional<testing::ChildProcess> m_shell;
    std::filesystem::path m_runtime;
    mutable std::string m_last_error;
};

}

namespace lumora::desktops {

// ---- the systemd user manager ----
// `systemd --user` refuses to run without /run/systemd/system: it runs in a private mount
// namespace with a tmpfs there, and everything that talks to it enters that namespace.
class UserManager {
public:
    static std::optional<std::string> missing()
    {
        return missing_program({ "unshare", "nsenter", "systemctl", "/lib/systemd/systemd" });
    }
    // Why this machine cannot give a manager its own /run (a container that allows no mount
    // namespace, no tmpfs), in the words of the failing step; none when it can.
    static std::optional<std::string> unhostable();
    // `user` is the user's environment (HOME, XDG_CONFIG_HOME, ...): the user units are found there.
    static std::unique_ptr<UserManager> start(Env const& user, std::string& why_not);
    ~UserManager();

    // A program run inside the manager's namespace, with its runtime folder.
    Ran run_inside(std::vector<std::string> argv, Env env = {}) const;
    Ran systemctl(std::vector<std::string> args) const;
    Env session() const { return { { "XDG_RUNTIME_DIR", m_runtime.string() } }; }

private:
    UserManager() = default;
    testing::TempDir m_dir;
    std::optional<testing::ChildProcess> m_manager;
    std::filesystem::path m_runtime;
};

}
