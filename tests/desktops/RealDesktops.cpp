// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "RealDesktops.h"

#include "support/PrivateUserManager.h"

#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <thread>
#include <csignal>
#include <unistd.h>
#include <sys/mount.h>

namespace lumora::desktops {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;

// Brings up real desktops without a screen (Xvfb, sway, GNOME Shell, Plasma) and a systemd user
// manager as child processes, runs the lumora binary against them, and reads back what a screen
// shows or what Plasma holds. A start function makes a private folder and environment, launches
// its programs through spawn and returns only when they answer; on failure it returns null and
// puts the reason, often the program's log, in why_not. session() then gives the variables that
// LumoraUser::rotate lays over the user's own. The desktop objects own their processes, and their
// destructors end them. Buses come before the shells that need them, and a compositor before its
// clients.
std::optional<fs::path> find_program(std::string const& program);

namespace {

std::string lumora_binary() { return (fs::path(LUMORA_BINARY_DIR) / "lumora").string(); }

// A desktop's program, in a session of its own (setsid, which keeps the pid), so that what it
// starts (swaybg, Plasma's workers, the bus's services) ends with it: end() signals the group.
std::optional<ChildProcess> spawn(std::vector<std::string> argv, Env const& env, std::vector<std::string> unset,
                                  fs::path const& log, std::string& why_not, bool fd3 = false)
{
    ChildProcess::Options options;
    // The name is resolved here because find_program also looks in the sbin folders. A name it
    // does not find stays as it was, and the start below has to deal with it.
    if (auto found = argv.empty() ? std::nullopt : find_program(argv[0]))
        argv[0] = found->string();
    // Decided before setsid goes in front: after that, argv[0] would be setsid for each program.
    bool const app = !argv.empty() && fs::path(argv[0]).filename() == "lumora";
    if (auto setsid = find_program("setsid"); setsid && !argv.empty())
        argv.insert(argv.begin(), setsid->string());
    options.argv = std::move(argv);
    options.env = env;
    // The app's window brings in the desktop's libraries (SDL's video and input, GL drivers, ICU),
    // whose own leaks would end a sanitized app with status 1: leak checks stay with the unit tests.
    if (app) {
        char const* asan = std::getenv("ASAN_OPTIONS");
        // Added at the end because the last setting of an option wins. "halt_on_error=0" becomes
        // "halt_on_error=0:detect_leaks=0"; an unset or empty variable gives just
        // "detect_leaks=0".
        options.env["ASAN_OPTIONS"] = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    }
    options.unset_env = std::move(unset);
    options.output_file = log;
    // Descriptor 3 is a channel of its own beside the log. Xvfb writes its display number there
    // and dbus-daemon its address, and read_extra_line picks them up.
    options.pipe_on_fd3 = fd3;
    return ChildProcess::start(options, why_not);
}

// A negative pid signals the whole process group. SIGTERM lets its members shut down, stop() sees
// to the leader, and SIGKILL takes those that remain; a group keeps its number after its leader is
// gone, so they are still found. An empty slot returns at once, so a desktop whose start failed
// halfway is destroyed like a complete one.
void end(std::optional<ChildProcess>& program)
{
    if (!program)
        return;
    ::kill(-program->pid(), SIGTERM);
    program->stop();
    ::kill(-program->pid(), SIGKILL);
    program.reset();
}

// Waits until `ready` holds while `program` runs, asking again every 50 ms: one that ended will
// never be ready, so that is known at once. A loaded machine may take long to bring a desktop up;
// the bound is a last resort for a program that hangs, well past any start seen here.
template<typename Ready>
bool wait_while_running(std::optional<testing::ChildProcess>& program, Ready ready)
{
    auto until = std::chrono::steady_clock::now() + 120s;
    while (!ready()) {
        // wait() is both the pause between two questions and the check for an early end; ending
        // with status 0 counts too, as the optional then holds a value. The deadline is looked at
        // only between questions, so a slow `ready` can overrun it by its own time.
        if (!program || program->wait(50ms) || std::chrono::steady_clock::now() >= until)
            return false;
    }
    return true;
}

// Moves a started program into its slot (ChildProcess and ServerProcess cannot be assigned).
template<typename T>
bool take(std::optional<T>& slot, std::optional<T> started)
{
    // emplace builds the value in place by moving, which needs no assignment. If nothing was
    // started the slot is left as it is, so for a slot that was empty the result says whether the
    // start worked.
    if (started)
        slot.emplace(std::move(*started));
    return slot.has_value();
}

// Reads to the end of the stream instead of asking for a size, which matters for /proc files, as
// they report a size of 0. A file that is missing or cannot be read gives an empty string.
std::string read_all(fs::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Ends what a desktop left running in a session of its own (Plasma's KIO workers detach): every
// process whose environment names the desktop's runtime folder.
void end_left_in(fs::path const& runtime)
{
    // Entries in environ end with a NUL, so the mark includes one: a folder "/tmp/a/runtime" must
    // not match a process of "/tmp/a/runtime2". It is added as a character, because the string
    // literal "\0" would add nothing.
    std::string const mark = "XDG_RUNTIME_DIR=" + runtime.string() + '\0';
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        // Only the folders of /proc whose names are all digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // environ shows the environment a process was started with, so a detached child that
        // inherited the folder is found whatever its parent or session. A process that has ended
        // meanwhile reads as empty and does not match.
        if (read_all(entry.path() / "environ").find(mark) != std::string::npos)
            ::kill(std::stoi(name), SIGKILL);
    }
    // The document portal mounts its file system in the runtime folder; killed, it leaves the
    // mount behind (and the folder cannot be removed): what is mounted there is taken down.
    std::istringstream mounts(read_all("/proc/self/mounts"));
    std::vector<std::string> inside;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, target;
        fields >> device >> target;
        if (target.starts_with(runtime.string() + "/"))
            inside.push_back(target);
    }
    // Mounts are listed in the order they were made, so going backwards takes down a mount inside
    // another one first. MNT_DETACH also removes one that is still in use.
    for (auto at = inside.rbegin(); at != inside.rend(); ++at)
        ::umount2(at->c_str(), MNT_DETACH);
}

}

// A name with a slash is tested as it stands and never searched for. Others are tried in each
// folder of PATH in order, and the first executable hit wins.
std::optional<fs::path> find_program(std::string const& program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? std::optional<fs::path>(program) : std::nullopt;
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // An ordinary user's PATH often lacks the sbin folders. They go last, so that PATH's own order
    // still decides.
    path += ":/usr/sbin:/sbin";
    std::string_view rest = path;
    while (true) {
        auto colon = rest.find(':');
        // For the last folder `colon` is npos, and substr then takes all that is left. An empty
        // entry, as in "/bin::/usr/bin", is skipped and does not mean the current folder.
        fs::path dir(std::string(rest.substr(0, colon)));
        if (!dir.empty() && ::access((dir / program).c_str(), X_OK) == 0)
            return dir / program;
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Names the first program in the list's order that cannot be found; nullopt means that all of them
// are there.
std::optional<std::string> missing_program(std::vector<std::string> const& programs)
{
    for (auto const& program : programs) {
        if (!find_program(program))
            return program;
    }
    return std::nullopt;
}

// Opens spawn to other files, without the pipe on descriptor 3. The program gets a session of its
// own here too, so signals meant for this process's group do not reach it.
std::optional<ChildProcess> start_program(std::vector<std::string> argv, Env const& env, std::vector<std::string> unset,
                                          fs::path const& log, std::string& why_not)
{
    return spawn(std::move(argv), env, std::move(unset), log, why_not);
}

// Output goes to a file in a temporary folder, which is read before the folder goes away on
// return. Status -1 stands for two cases: the program did not start, and the output is then the
// reason, or it ran past the limit and was stopped, and the output is what it had written by then.
Ran run(std::vector<std::string> argv, Env const& env, std::vector<std::string> unset, std::chrono::seconds limit)
{
    testing::TempDir dir;
    std::string why;
    auto child = spawn(std::move(argv), env, std::move(unset), dir / "out.log", why);
    if (!child)
        return { -1, why };
    auto status = child->wait(limit);
    if (!status)
        child->stop();
    return { status.value_or(-1), read_all(dir / "out.log") };
}

// A constructor cannot return a failure, so it leaves m_server empty and the reason in why_not.
// Seeding has to finish first, because the server is then started on the same root and database.
Catalog::Catalog(std::string& why_not)
{
    if (testing::ServerProcess::seed(m_dir / "root", m_dir / "db.sqlite", 3, m_dir / "seed.log") != 0) {
        why_not = "lumora-server seed failed: " + read_all(m_dir / "seed.log");
        return;
    }
    testing::ServerProcess::Options options;
    options.root = m_dir / "root";
    options.db = m_dir / "db.sqlite";
    take(m_server, testing::ServerProcess::serve(options, why_not));
}

// Done before anything is written, so that a desktop running as another uid can get into the
// folder. Wallpapers made later are opened again by rotate().
LumoraUser::LumoraUser() { open_to_desktop(m_dir.path()); }

// Both files get the same list, so a run finds the same favourites whichever of them it reads.
void LumoraUser::favourites(std::string const& list) const
{
    m_dir.write("data/Favori.json", list);
    m_dir.write("data/FavoriYatay.json", list);
}

// The caller's arguments come right after "rotate", then the flags that tie the run to this user's
// folders: { "--target", "home" } becomes lumora rotate --target home --server URL --data-dir DIR
// --cache-dir DIR.
std::vector<std::string> LumoraUser::rotate_command(std::vector<std::string> args, std::string const& server) const
{
    std::vector<std::string> argv { lumora_binary(), "rotate" };
    argv.insert(argv.end(), args.begin(), args.end());
    for (std::string const& flag : { std::string("--server"), server, std::string("--data-dir"), data().string(),
                                     std::string("--cache-dir"), (m_dir / "cache").string() })
        argv.push_back(flag);
    return argv;
}

// Points home, configuration and state into the temporary folder, away from those of whoever runs
// the tests. It holds no desktop variables; rotate() adds them.
Env LumoraUser::environment() const
{
    return { { "HOME", (m_dir / "home").string() },
             { "XDG_CONFIG_HOME", (m_dir / "config").string() },
             { "XDG_STATE_HOME", (m_dir / "state").string() } };
}

Ran LumoraUser::rotate(std::vector<std::string> args, std::string const& server, Env const& desktop) const
{
    auto argv = rotate_command(std::move(args), server);
    Env env = environment();
    // The desktop's values replace the user's where both set the same name.
    for (auto const& [name, value] : desktop)
        env[name] = value;
    std::vector<std::string> unset;
    // The child would inherit these from the session the tests run in and could then reach the
    // wrong desktop. What the desktop does not name is therefore removed: XServer::session() gives
    // no WAYLAND_DISPLAY, so an X11 run has none.
    for (char const* name : { "DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                              "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR" }) {
        if (!desktop.contains(name))
            unset.emplace_back(name);
    }
    Ran ran = run(argv, env, unset, 120s);
    // Make what Lumora wrote readable by the desktop's user (the files are the user's own on a
    // real desktop; here the desktop runs as another uid).
    open_to_desktop(data() / "wallpapers");
    return ran;
}

// A missing folder gives an empty list, since the error goes into ec. The order of a directory is
// unspecified, so the names are sorted, by character and not by number: "both-10.png",
// "both-2.png", "both.png".
std::vector<std::string> LumoraUser::wallpaper_files() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(data() / "wallpapers", ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// No matching file gives nullopt. If several match, the last in the sorted order is read.
std::optional<gfx::Image> LumoraUser::wallpaper(std::string const& kind) const
{
    // "kind.png", "kind-2.png", ...: after a set the desktop took, its file is the one left.
    std::optional<fs::path> found;
    // Only digits may stand between the hyphen and ".png". For kind "both" and "both-2.png" (10
    // characters) the search starts at 5, past the hyphen, and meets the first non-digit at 6,
    // which is 10 - 4. "both-left.png" stops at 5, not at 9, and is refused.
    for (auto const& name : wallpaper_files()) {
        if (name == kind + ".png"
            || (name.starts_with(kind + "-") && name.ends_with(".png")
                && name.find_first_not_of("0123456789", kind.size() + 1) == name.size() - 4))
            found = data() / "wallpapers" / name;
    }
    return found ? read_picture(*found) : std::nullopt;
}

// The mean distance per colour channel, from 0 (equal) to 255; alpha does not count. Two pixels
// that differ only by 30 in one red value give 30 / (2 * 1 * 3) = 5. Pictures of different sizes,
// or empty ones, give the largest distance, so they fail a test for likeness and never divide by
// zero.
double difference(gfx::Image const& a, gfx::Image const& b)
{
    if (a.width != b.width || a.height != b.height || a.empty())
        return 255;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c)
            sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    }
    return sum / (double(a.width) * a.height * 3);
}

// Cropping to the target's shape comes first, so that the resize does not stretch the picture. The
// ratio is taken as a double: 1280 by 800 is 1.6, where whole numbers would give 1.
gfx::Image filled(gfx::Image const& picture, int width, int height)
{
    return gfx::resize(gfx::crop_to_aspect(picture, double(width) / height), width, height);
}

void open_to_desktop(fs::path const& path)
{
    std::error_code ec;
    // To reach a file, another user needs the execute bit on each folder above it, so the walk
    // opens the path and then its parents. For /tmp/x/data/wallpapers that is wallpapers, data and
    // x; it stops at /tmp, which stays as it is. A relative path ends the loop when its parent is
    // empty.
    for (fs::path p = path; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (p == "/tmp")
            break;
        auto status = fs::status(p, ec);
        // A part whose status cannot be read is passed over, and the walk goes on with its parent.
        if (ec)
            continue;
        fs::permissions(p,
                        fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec,
                        fs::perm_options::add, ec);
        (void)status;
    }
    // Inside a folder, files become readable only, and subfolders get the execute bit as well so
    // that they can be entered. Bits are only added, so the owner's stay.
    if (fs::is_directory(path, ec)) {
        for (auto const& entry : fs::recursive_directory_iterator(path, ec))
            fs::permissions(entry.path(),
                            fs::perms::others_read | fs::perms::group_read
                                | (entry.is_directory() ? fs::perms::others_exec : fs::perms::none),
                            fs::perm_options::add, ec);
    }
}

// ---- plain X11 ----

std::unique_ptr<XServer> XServer::start(int width, int height, std::vector<Area> const& monitors, std::string& why_not)
{
    // The object is held from here on, so each early return runs the destructor and ends what has
    // already started. The other start functions do the same.
    std::unique_ptr<XServer> x(new XServer);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display number itself, so runs side by side do not
    // collide. -noreset matters because xrandr and capture() connect and leave again: without it
    // the server would reset when its last client goes, and lose the monitors and the background.
    if (!take(x->m_server,
              spawn({ "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, {}, {}, {},
                    why_not, true)))
        return nullptr;
    // The number arrives once the server can take clients, so reading it is also the wait for
    // readiness. "7" makes the display ":7".
    auto number = x->m_server->read_extra_line(10s);
    if (!number) {
        why_not = "Xvfb did not say its display";
        return nullptr;
    }
    x->m_display = ":" + *number;
    Env env { { "DISPLAY", x->m_display } };
    // A single monitor that covers the whole screen is what the server offers anyway, so xrandr is
    // not needed for it.
    bool whole = monitors.size() == 1 && monitors[0].x == 0 && monitors[0].y == 0 && monitors[0].width == width
        && monitors[0].height == height;
    for (std::size_t i = 0; i < monitors.size() && !whole; ++i) {
        auto const& m = monitors[i];
        // xrandr wants pixels/millimetres for each side, then the position. A 1280 by 800 monitor
        // placed to the right of another of that size is "1280/320x800/200+1280+0", with a quarter
        // of the pixels as millimetres.
        std::string geometry = std::to_string(m.width) + "/" + std::to_string(m.width / 4) + "x"
            + std::to_string(m.height) + "/" + std::to_string(m.height / 4) + "+" + std::to_string(m.x) + "+"
            + std::to_string(m.y);
        // The first monitor is made the primary one by "*" and takes the server's only output,
        // "screen". The others get "none", as an output belongs to one monitor at a time.
        Ran set = run({ "xrandr", "--setmonitor", (i == 0 ? "*" : "") + m.name, geometry, i == 0 ? "screen" : "none" },
                      env);
        if (set.status != 0) {
            why_not = "xrandr --setmonitor failed: " + set.output;
            return nullptr;
        }
    }
    return x;
}

XServer::~XServer() { end(m_server); }

// The X server has no bus, so the caller brings the address of one.
Env XServer::session(std::string const& bus) const
{
    return { { "DISPLAY", m_display }, { "XDG_SESSION_TYPE", "x11" }, { "DBUS_SESSION_BUS_ADDRESS", bus } };
}

std::optional<gfx::Image> XServer::capture(Area const& area) const
{
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display)
        return std::nullopt;
    // The area must lie inside the screen: X answers a rectangle beyond it with an error, and
    // Xlib's default handler ends the process on one.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    std::optional<gfx::Image> out;
    if (shot) {
        gfx::Image image = gfx::Image::filled(area.width, area.height, 0, 0, 0);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                unsigned long p = XGetPixel(shot, x, y);
                auto* px = image.pixel(x, y);
                // The shifts fit the layout of a 24-bit screen, which start() asks for, with red
                // on top: 0x123456 gives 0x12, 0x34 and 0x56.
                px[0] = static_cast<std::uint8_t>((p & shot->red_mask) >> 16);
                px[1] = static_cast<std::uint8_t>((p & shot->green_mask) >> 8);
                px[2] = static_cast<std::uint8_t>(p & shot->blue_mask);
            }
        }
        XDestroyImage(shot);
        out = std::move(image);
    }
    XCloseDisplay(display);
    return out;
}

// ---- a session bus ----

SessionBus::~SessionBus() { end(m_daemon); }

// --nofork keeps the daemon on the pid that end() signals. The socket lies in this object's own
// folder, so several buses can run together. Services that the daemon starts inherit `env`, so it
// has to hold whatever they need, such as a display.
std::unique_ptr<SessionBus> SessionBus::start(Env const& env, std::string& why_not)
{
    std::unique_ptr<SessionBus> bus(new SessionBus);
    if (!take(bus->m_daemon,
              spawn({ "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                      "--address=unix:dir=" + bus->m_dir.path().string() },
                    env, {}, bus->m_dir / "bus.log", why_not, true)))
        return nullptr;
    auto address = bus->m_daemon->read_extra_line(10s);
    if (!address) {
        why_not = "dbus-daemon did not say its address: " + read_all(bus->m_dir / "bus.log");
        return nullptr;
    }
    bus->m_address = *address;
    return bus;
}

// ---- sway ----

std::unique_ptr<Sway> Sway::start(std::string& why_not)
{
    std::unique_ptr<Sway> sway(new Sway);
    open_to_desktop(sway->m_dir.path());
    sway->m_runtime = sway->m_dir / "runtime";
    fs::create_directories(sway->m_runtime);
    // Giving a folder to another uid needs root's rights; without them the start ends here.
    if (::chown(sway->m_runtime.c_str(), desktop_uid, desktop_uid) != 0) {
        why_not = "cannot give the runtime folder to the desktop's user";
        return nullptr;
    }
    // Set after the parent was opened, so the runtime folder itself stays closed to everyone but
    // its owner.
    fs::permissions(sway->m_runtime, fs::perms::owner_all);
    sway->m_dir.write("config", "xwayland disable\noutput HEADLESS-1 mode 1280x800 position 0 0\n");
    // This process writes the file, but sway reads it as the desktop's user.
    open_to_desktop(sway->m_dir / "config");
    sway->m_socket = (sway->m_runtime / "sway.sock").string();
    std::string uid = std::to_string(desktop_uid);
    Env env { { "XDG_RUNTIME_DIR", sway->m_runtime.string() },
              { "SWAYSOCK", sway->m_socket },
              { "WLR_BACKENDS", "headless" },
              { "WLR_LIBINPUT_NO_DEVICES", "1" },
              { "WLR_RENDERER", "pixman" },
              { "WLR_HEADLESS_OUTPUTS", "1" },
              { "HOME", sway->m_runtime.string() } };
    // setpriv changes the user and then becomes sway, so the pid stays the one that end() signals.
    // The outer displays are unset so that sway does not take itself for a client of one.
    if (!take(sway->m_sway,
              spawn({ "setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups", "sway", "-c",
                      (sway->m_dir / "config").string() },
                    env, { "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS" }, sway->m_dir / "sway.log",
                    why_not)))
        return nullptr;
    // The socket's file can exist before sway answers on it, so a real request has to succeed too.
    // Testing for the file first saves starting swaymsg on each round.
    bool up = wait_while_running(sway->m_sway, [&] {
        return fs::exists(sway->m_socket) && sway->msg({ "-t", "get_version" }).status == 0;
    });
    if (!up) {
        why_not = "sway did not start: " + read_all(sway->m_dir / "sway.log");
        return nullptr;
    }
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(sway->m_runtime, ec)) {
        std::string name = entry.path().filename().string();
        // sway chooses the name of its Wayland socket itself, and a lock file such as
        // "wayland-1.lock" lies beside "wayland-1". The full path is kept, which a client can use
        // without XDG_RUNTIME_DIR, as grim does in capture().
        if (name.starts_with("wayland-") && !name.ends_with(".lock"))
            sway->m_wayland = entry.path().string();
    }
    if (sway->m_wayland.empty()) {
        why_not = "sway made no Wayland socket";
        return nullptr;
    }
    return sway;
}

Sway::~Sway() { end(m_sway); }

// The bus address points at a path where no bus listens, so that Lumora runs here without a
// session bus.
Env Sway::session() const
{
    return { { "XDG_CURRENT_DESKTOP", "sway" },
             { "XDG_SESSION_TYPE", "wayland" },
             { "XDG_RUNTIME_DIR", m_runtime.string() },
             { "SWAYSOCK", m_socket },
             { "WAYLAND_DISPLAY", m_wayland },
             { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumora-test-bus" } };
}

Ran Sway::msg(std::vector<std::string> args) const
{
    args.insert(args.begin(), { "swaymsg", "-s", m_socket });
    return run(args, {}, {}, 20s);
}

std::optional<gfx::Image> Sway::capture(std::string const& output) const
{
    // Each output has one file, which the next capture of the same output writes over.
    fs::path file = m_dir / ("shot-" + output + ".png");
    Ran grim = run({ "grim", "-o", output, file.string() }, { { "WAYLAND_DISPLAY", m_wayland } }, {}, 20s);
    if (grim.status != 0)
        return std::nullopt;
    return read_picture(file);
}

}

#include <systemd/sd-bus.h>

namespace lumora::desktops {

std::unique_ptr<GnomeShell> GnomeShell::start(std::vector<Area> const& monitors, std::string& why_not)
{
    std::unique_ptr<GnomeShell> gnome(new GnomeShell);
    gnome->m_runtime = gnome->m_dir / "runtime";
    fs::create_directories(gnome->m_runtime);
    fs::permissions(gnome->m_runtime, fs::perms::owner_all);
    Env env { { "XDG_RUNTIME_DIR", gnome->m_runtime.string() },
              { "HOME", (gnome->m_dir / "home").string() },
              { "XDG_CONFIG_HOME", (gnome->m_dir / "config").string() },
              { "XDG_CURRENT_DESKTOP", "GNOME" },
              { "XDG_SESSION_TYPE", "wayland" },
              // The portal's GNOME backend is a GTK program: it needs the shell's display.
              { "WAYLAND_DISPLAY", "gnome" } };
    // The order counts: each bus starts with the environment built so far and hands it to the
    // services it starts. With the system bus first, those of the session bus know its address as
    // well.
    gnome->m_system_bus = SessionBus::start(env, why_not);
    if (!gnome->m_system_bus)
        return nullptr;
    env["DBUS_SYSTEM_BUS_ADDRESS"] = gnome->m_system_bus->address();
    gnome->m_bus = SessionBus::start(env, why_not);
    if (!gnome->m_bus)
        return nullptr;
    env["DBUS_SESSION_BUS_ADDRESS"] = gnome->m_bus->address();
    std::vector<std::string> argv { "gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display=gnome" };
    // Only the sizes are given here; positions, scales and transforms are set by apply().
    for (auto const& m : monitors) {
        argv.emplace_back("--virtual-monitor");
        argv.push_back(std::to_string(m.width) + "x" + std::to_string(m.height));
    }
    // The shell creates the display "gnome" and is not its client, so the variable is taken out
    // for it alone, while the services on the buses keep it.
    Env shell = env;
    shell.erase("WAYLAND_DISPLAY");
    if (!take(gnome->m_shell,
              spawn(argv, shell, { "DISPLAY", "WAYLAND_DISPLAY" }, gnome->m_dir / "shell.log", why_not)))
        return nullptr;
    // Serves two waits: the call succeeding shows that the shell is on the bus, and its output
    // tells whether the overview is open.
    auto overview = [&] {
        return gnome->busctl(
            { "get-property", "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive" });
    };
    if (!wait_while_running(gnome->m_shell, [&] { return overview().status == 0; })) {
        why_not = "gnome-shell did not start: " + read_all(gnome->m_dir / "shell.log");
        return nullptr;
    }
    // The shell starts in the overview, which hides the background; it may not take the first
    // "leave" while it is still starting.
    auto leave = [&] {
        gnome->busctl({ "set-property", "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive", "b",
                        "false" });
        // Gives the shell time to act before it is asked again. While the answer is not "b false",
        // the whole step is repeated.
        std::this_thread::sleep_for(200ms);
        return overview().output.starts_with("b false");
    };
    if (!wait_while_running(gnome->m_shell, leave)) {
        why_not = "gnome-shell stays in the overview";
        return nullptr;
    }
    std::this_thread::sleep_for(500ms); // the overview's closing animation
    return gnome;
}

// The shell goes first, then what the portals and other services left. The bus daemons carry the
// same runtime folder in their environment, so they are killed here too, and their own destructors
// only clear up. The mounts must be gone before the temporary folder is removed.
GnomeShell::~GnomeShell()
{
    end(m_shell);
    end_left_in(m_runtime);
}

Env GnomeShell::session() const
{
    return { { "XDG_CURRENT_DESKTOP", "GNOME" },
             { "XDG_SESSION_TYPE", "wayland" },
             { "WAYLAND_DISPLAY", "gnome" },
             { "XDG_RUNTIME_DIR", m_runtime.string() },
             { "DBUS_SESSION_BUS_ADDRESS", m_bus->address() } };
}

Ran GnomeShell::busctl(std::vector<std::string> args) const
{
    args.insert(args.begin(), { "busctl", "--address=" + m_bus->address() });
    return run(args, {}, {}, 30s);
}

// Reads the current state for its serial and sends the new layout with that serial, since the
// shell refuses a serial that is out of date. The first placement becomes the primary monitor.
bool GnomeShell::apply(std::vector<Placement> const& layout, std::string& why_not) const
{
    std::vector<std::string> call { "call", "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                    "org.gnome.Mutter.DisplayConfig" };
    Ran state = busctl({ call[0], call[1], call[2], call[3], "GetCurrentState" });
    // "ua(...)... SERIAL ...": the serial is the reply's first value.
    auto space = state.output.find(' ');
    if (state.status != 0 || space == std::string::npos) {
        why_not = "no display state: " + state.output;
        return false;
    }
    // Takes the text between the first two spaces: in "ua(x) 7 2" they are at 5 and 7, so one
    // character from 6 on, "7".
    std::string serial = state.output.substr(space + 1, state.output.find(' ', space + 1) - space - 1);
    std::vector<std::string> args = call;
    // busctl takes values flat, in the order of the signature, with the length before each array;
    // hence the number of placements stands ahead of them.
    for (std::string const& a : { std::string("ApplyMonitorsConfig"), std::string("uua(iiduba(ssa{sv}))a{sv}"), serial,
                                  std::string("1"), std::to_string(layout.size()) })
        args.push_back(a);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        auto const& p = layout[i];
        // One (iiduba(ssa{sv})) each: position, scale, transform, primary or not, then an array of
        // one monitor with its connector, its mode and an empty map of properties.
        for (std::string const& a :
             { std::to_string(p.x), std::to_string(p.y), std::to_string(p.scale), std::to_string(p.transform),
               std::string(i == 0 ? "true" : "false"), std::string("1"), p.connector, p.mode, std::string("0") })
            args.push_back(a);
    }
    // The closing a{sv}, a map without entries.
    args.emplace_back("0");
    Ran applied = busctl(args);
    if (applied.status != 0) {
        why_not = "ApplyMonitorsConfig failed: " + applied.output;
        return false;
    }
    std::this_thread::sleep_for(500ms); // the shell lays out its backgrounds again
    return true;
}

// The signature ends in an array of strings, so "1" is its length and "yes" or "no" its one item.
// True means that the store took the call.
bool GnomeShell::store_wallpaper_answer(bool yes) const
{
    return busctl({ "call", "org.freedesktop.impl.portal.PermissionStore",
                    "/org/freedesktop/impl/portal/PermissionStore", "org.freedesktop.impl.portal.PermissionStore",
                    "SetPermission", "sbssas", "wallpaper", "true", "wallpaper", "", "1", yes ? "yes" : "no" })
               .status
        == 0;
}

std::optional<gfx::Image> GnomeShell::capture(Area const& area, int scale) const
{
    // gnome-shell answers its screenshot interface only to a few bus names; the screenshot tool's is one.
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return std::nullopt;
    std::optional<gfx::Image> out;
    fs::path file = m_dir / ("shot-" + std::to_string(area.x) + "-" + std::to_string(area.y) + ".png");
    // Without this, a failed capture could leave the picture of an earlier one to be read.
    fs::remove(file);
    // The name has to belong to the connection that makes the call, which separate busctl runs
    // could not provide. The first step that fails leaves `out` empty.
    if (sd_bus_set_address(bus, m_bus->address().c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0
        && sd_bus_start(bus) >= 0 && sd_bus_request_name(bus, "org.gnome.Screenshot", 0) >= 0) {
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        // The area comes in pixels and the shell counts in logical units: 2560 by 1600 at scale 2
        // is asked for as 1280 by 800. The division drops remainders, so positions and sizes
        // should be multiples of the scale.
        int r = sd_bus_call_method(bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                   "org.gnome.Shell.Screenshot", "ScreenshotArea", &error, &reply, "iiiibs",
                                   area.x / scale, area.y / scale, area.width / scale, area.height / scale, 0,
                                   file.c_str());
        int ok = 0;
        char const* used = nullptr;
        // `used` points into the reply, so the picture is read before the reply is released.
        if (r >= 0 && sd_bus_message_read(reply, "bs", &ok, &used) >= 0 && ok)
            out = read_picture(used ? fs::path(used) : file);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    sd_bus_flush_close_unref(bus);
    return out;
}

}

namespace lumora::desktops {

std::unique_ptr<Plasma> Plasma::start(int outputs, std::string& why_not, int width, int height, int scale)
{
    std::unique_ptr<Plasma> plasma(new Plasma);
    plasma->m_runtime = plasma->m_dir / "runtime";
    fs::create_directories(plasma->m_runtime);
    fs::permissions(plasma->m_runtime, fs::perms::owner_all);
    Env env { { "XDG_RUNTIME_DIR", plasma->m_runtime.string() },
              { "HOME", (plasma->m_dir / "home").string() },
              { "XDG_CONFIG_HOME", (plasma->m_dir / "config").string() },
              { "XDG_CURRENT_DESKTOP", "KDE" },
              { "XDG_SESSION_TYPE", "wayland" },
              { "KDE_FULL_SESSION", "true" } };
    // Two environments: KWin creates the display "kde" and must not be told to connect to it,
    // while the programs that show windows there, and the services of the bus, need both
    // variables.
    Env clients = env;
    clients["WAYLAND_DISPLAY"] = "kde";
    clients["QT_QPA_PLATFORM"] = "wayland";
    plasma->m_bus = SessionBus::start(clients, why_not);
    if (!plasma->m_bus)
        return nullptr;
    // The address is known only once the bus runs, so it is added to both maps now.
    env["DBUS_SESSION_BUS_ADDRESS"] = clients["DBUS_SESSION_BUS_ADDRESS"] = plasma->m_bus->address();
    // The packaged kwin_wayland carries file capabilities that exec refuses in a container; a
    // copy has none (and must keep its name: its platform plugin looks for it).
    auto kwin = find_program("kwin_wayland");
    std::error_code ec;
    fs::create_directories(plasma->m_dir / "bin");
    fs::copy_file(*kwin, plasma->m_dir / "bin/kwin_wayland", ec);
    if (ec) {
        why_not = "cannot copy kwin_wayland: " + ec.message();
        return nullptr;
    }
    if (!take(plasma->m_kwin,
              spawn({ (plasma->m_dir / "bin/kwin_wayland").string(), "--virtual", "--width", std::to_string(width),
                      "--height", std::to_string(height), "--scale", std::to_string(scale), "--output-count",
                      std::to_string(outputs), "--socket", "kde", "--no-lockscreen" },
                    env, { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }, plasma->m_dir / "kwin.log", why_not)))
        return nullptr;
    // The compositor's socket in the private runtime folder is the sign that clients can connect,
    // and those come next.
    if (!wait_while_running(plasma->m_kwin, [&] { return fs::exists(plasma->m_runtime / "kde"); })) {
        why_not = "kwin_wayland did not start: " + read_all(plasma->m_dir / "kwin.log");
        return nullptr;
    }
    // plasmashell gives up at once when the activity manager is not there yet.
    if (!take(plasma->m_activities,
              spawn({ "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd" }, clients, { "DISPLAY" },
                    plasma->m_dir / "activities.log", why_not)))
        return nullptr;
    // busctl can give the status of a name only while a program owns it, so success means that the
    // service has arrived.
    auto owned = [&](char const* name) {
        return run({ "busctl", "--address=" + plasma->m_bus->address(), "status", name }, {}, {}, 10s).status == 0;
    };
    if (!wait_while_running(plasma->m_activities, [&] { return owned("org.kde.ActivityManager"); })) {
        why_not = "kactivitymanagerd did not start: " + read_all(plasma->m_dir / "activities.log");
        return nullptr;
    }
    if (!take(plasma->m_shell,
              spawn({ "plasmashell", "--no-respawn" }, clients, { "DISPLAY" }, plasma->m_dir / "plasma.log", why_not)))
        return nullptr;
    std::string count = std::to_string(outputs);
    // The shell answers scripts before its desktops are complete, so the wait is for one desktop
    // per output. No answer yet is an empty optional, which never equals the count.
    if (!wait_while_running(plasma->m_shell, [&] {
            return plasma->evaluate("print(desktopsForActivity(currentActivity()).length)") == count;
        })) {
        why_not = "plasmashell did not start: " + read_all(plasma->m_dir / "plasma.log");
        return nullptr;
    }
    return plasma;
}

// Clients end before the compositor they draw on. What is left after that, the bus daemon
// included, is found by the runtime folder.
Plasma::~Plasma()
{
    end(m_shell);
    end(m_activities);
    end(m_kwin);
    end_left_in(m_runtime);
}

Env Plasma::session() const
{
    return { { "XDG_CURRENT_DESKTOP", "KDE" },
             { "XDG_SESSION_TYPE", "wayland" },
             { "WAYLAND_DISPLAY", "kde" },
             { "QT_QPA_PLATFORM", "wayland" },
             { "XDG_RUNTIME_DIR", m_runtime.string() },
             { "DBUS_SESSION_BUS_ADDRESS", m_bus->address() } };
}

std::optional<std::string> Plasma::evaluate(std::string const& script, std::string* error) const
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return std::nullopt;
    std::optional<std::string> out;
    if (sd_bus_set_address(bus, m_bus->address().c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0
        && sd_bus_start(bus) >= 0) {
        sd_bus_message* reply = nullptr;
        sd_bus_error e = SD_BUS_ERROR_NULL;
        char const* text = nullptr;
        // A script that prints nothing gives an empty string, whereas nullopt means there was no
        // answer. `text` belongs to the reply and is copied before that is released. `error` is
        // written only if the call or the reading of its reply fails, not if the connection does.
        if (sd_bus_call_method(bus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript", &e,
                               &reply, "s", script.c_str())
                >= 0
            && sd_bus_message_read(reply, "s", &text) >= 0)
            out = text ? text : "";
        else if (error)
            *error = e.message ? e.message : "no answer";
        sd_bus_message_unref(reply);
        sd_bus_error_free(&e);
    }
    sd_bus_flush_close_unref(bus);
    return out;
}

std::map<int, fs::path> Plasma::images() const
{
    auto printed = evaluate("var ds = desktopsForActivity(currentActivity()); var out = ''; "
                            "for (var i = 0; i < ds.length; ++i) { var d = ds[i]; "
                            "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; "
                            "out += d.screen + ' ' + d.wallpaperPlugin + ' ' + d.readConfig('Image') + '\\n'; } "
                            "print(out);",
                            &m_last_error);
    std::map<int, fs::path> out;
    std::string const text = printed.value_or("");
    std::string_view rest = text;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        auto first = line.find(' ');
        auto second = line.find(' ', first + 1);
        // Only the first two spaces divide the line, so a path may contain more. A desktop with
        // another wallpaper plugin is left out, and its screen is then missing from the map.
        if (first == std::string::npos || second == std::string::npos
            || line.substr(first + 1, second - first - 1) != "org.kde.image")
            continue;
        std::string image = line.substr(second + 1);
        if (image.starts_with("file://"))
            image.erase(0, 7);
        out[std::stoi(line.substr(0, first))] = image;
    }
    // If there was no answer, evaluate() has already had the chance to store the error; this
    // covers an answer without a usable line.
    if (out.empty() && printed)
        m_last_error = "Plasma printed \"" + *printed + "\"";
    return out;
}

}

namespace lumora::desktops {

// Tries the same private mounts that start() builds on, without starting a manager, so a test can
// learn beforehand whether this machine allows them. nullopt means it does; otherwise the text is
// the reason.
std::optional<std::string> UserManager::unhostable()
{
    Ran tried
        = run({ "unshare", "-m", "--propagation", "private", "sh", "-c", testing::private_run_for_user_manager }, {});
    if (tried.status == 0)
        return std::nullopt;
    return tried.output.empty() ? "unshare exited " + std::to_string(tried.status) : tried.output;
}

std::unique_ptr<UserManager> UserManager::start(Env const& user, std::string& why_not)
{
    std::unique_ptr<UserManager> manager(new UserManager);
    manager->m_runtime = manager->m_dir / "runtime";
    fs::create_directories(manager->m_runtime);
    fs::permissions(manager->m_runtime, fs::perms::owner_all);
    // Timers fire within a second of their time, not within the default minute.
    std::string script = std::string(testing::private_run_for_user_manager)
        + " && printf '[Manager]\\nDefaultTimerAccuracySec=1s\\n' > /run/systemd/user.conf.d/accuracy.conf"
          " && exec /lib/systemd/systemd --user";
    Env env = user;
    env["XDG_RUNTIME_DIR"] = manager->m_runtime.string();
    // setsid, unshare and the shell's exec each replace themselves, so the pid kept here ends up
    // as systemd's own, and run_inside() can enter its mount namespace by it. The && in the script
    // stops before systemd if a step fails.
    if (!take(manager->m_manager,
              spawn({ "unshare", "-m", "--propagation", "private", "sh", "-c", script }, env,
                    { "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY" }, manager->m_dir / "manager.log",
                    why_not)))
        return nullptr;
    // The printed state is judged, not the exit status, which is not 0 for "degraded". That state
    // means that some unit failed, but the manager is up and can be used.
    if (!wait_while_running(manager->m_manager, [&] {
            std::string state = manager->systemctl({ "is-system-running" }).output;
            return state.find("running") != std::string::npos || state.find("degraded") != std::string::npos;
        })) {
        why_not = "the user manager did not start: " + read_all(manager->m_dir / "manager.log");
        return nullptr;
    }
    return manager;
}

UserManager::~UserManager() { end(m_manager); }

Ran UserManager::run_inside(std::vector<std::string> argv, Env env) const
{
    // Entering a mount namespace puts a program at that namespace's root; -r keeps it in the
    // manager's own (a chroot's, where the tests run in one).
    argv.insert(argv.begin(), { "nsenter", "-t", std::to_string(m_manager->pid()), "-m", "-r", "--" });
    // Set last, over any value from the caller: systemctl --user finds its manager through this
    // folder. The bus address is unset below so that it cannot lead to another session.
    env["XDG_RUNTIME_DIR"] = m_runtime.string();
    return run(argv, env, { "DBUS_SESSION_BUS_ADDRESS" }, 120s);
}

// Needs a started manager, as run_inside() uses its pid; start() itself calls this only after the
// process is in its slot.
Ran UserManager::systemctl(std::vector<std::string> args) const
{
    args.insert(args.begin(), { "systemctl", "--user" });
    return run_inside(args);
}

}
