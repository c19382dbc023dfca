// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "VirtualDisplay.h"

#ifdef LUMORA_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace lumora::host::testing {

using namespace std::chrono_literals;

namespace {
// Xvfb starts with its pointer in the middle of the screen, where a centred window then lies:
// the pointer rests in a corner instead, as a person's mouse away from a window would.
void park_pointer(std::string const& display);
}

// Starts a virtual X server for the tests and works on the windows in it from outside, over short
// X connections of its own. start_xvfb launches the server and turns the number it reports into a
// display name. The window functions take that name and a process id, look the window up through
// window_of, and then close it, measure it or move the pointer into it. Without LUMORA_TEST_X11
// the server can still start, but the window functions only fail with a reason.
std::optional<ChildProcess> start_xvfb(std::string& display, std::string& why, std::filesystem::path const& log,
                                       std::string const& screen)
{
    ChildProcess::Options options;
    char const* program = std::getenv("LUMORA_XVFB");
    // -displayfd 3 makes the server pick a free display and write its number to descriptor 3,
    // which pipe_on_fd3 provides. -noreset matters because park_pointer may be the first client to
    // leave, and a server without it resets once its last client is gone.
    options.argv = { program && *program ? program : "/usr/bin/Xvfb",
                     "-displayfd",
                     "3",
                     "-screen",
                     "0",
                     screen,
                     "-nolisten",
                     "tcp",
                     "-noreset" };
    options.pipe_on_fd3 = true;
    options.output_file = log;
    auto xvfb = ChildProcess::start(options, why);
    if (!xvfb)
        return std::nullopt;
    auto number = xvfb->read_extra_line(15s);
    if (!number || number->empty()) {
        why = "Xvfb named no display within 15 s";
        return std::nullopt;
    }
    // A reported "7" becomes ":7". The failure paths above return before this, so they leave
    // `display` as the caller passed it.
    display = ":" + *number;
    park_pointer(display);
    return xvfb;
}

std::optional<ChildProcess> start_xvfb_sized(std::string& display, std::string& why, std::filesystem::path const& log,
                                             int width, int height)
{
    return start_xvfb(display, why, log, std::to_string(width) + "x" + std::to_string(height) + "x24");
}

#ifdef LUMORA_TEST_X11

namespace {

void park_pointer(std::string const& display)
{
    if (Display* d = XOpenDisplay(display.c_str())) {
        // With no source window the move is unconditional, and (0, 0) relative to the root is the
        // top left corner.
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
        XSync(d, False);
        XCloseDisplay(d);
    }
}

// The window below `parent` (itself included) whose _NET_WM_PID is `pid`.
Window window_of(Display* x, Window parent, Atom pid_atom, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone is not enough: a window without the property also gives Success, but with no
    // data.
    if (XGetWindowProperty(x, parent, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast
        // to unsigned long.
        bool match = format == 32 && count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
        if (match)
            return parent;
    }
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = None;
    if (XQueryTree(x, parent, &root, &up, &children, &n)) {
        for (unsigned int i = 0; i < n && found == None; ++i)
            found = window_of(x, children[i], pid_atom, pid);
        if (children)
            XFree(children);
    }
    return found;
}

}

bool close_window_of(std::string const& display, pid_t pid, std::string& why)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        why = "cannot open display " + display;
        return false;
    }
    Window window = window_of(x, DefaultRootWindow(x), XInternAtom(x, "_NET_WM_PID", False), pid);
    if (window == None) {
        XCloseDisplay(x);
        why = "no window of process " + std::to_string(pid) + " on " + display;
        return false;
    }
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    // True therefore means the request was sent, not that the application has closed.
    XSendEvent(x, window, False, NoEventMask, &e);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

std::optional<ScreenRect> framed_rect_of(std::string const& display, pid_t pid, std::string& why)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        why = "cannot open display " + display;
        return std::nullopt;
    }
    Window root = DefaultRootWindow(x);
    Window window = window_of(x, root, XInternAtom(x, "_NET_WM_PID", False), pid);
    if (window == None) {
        XCloseDisplay(x);
        why = "no window of process " + std::to_string(pid) + " on " + display;
        return std::nullopt;
    }
    // The frame is the ancestor right below the root (the window itself without a manager).
    Window top = window;
    // For a window inside a frame, the first pass moves `top` to the frame and the second finds
    // the root above it and stops. `up` is None only if `top` is itself the root.
    for (;;) {
        Window r = None, up = None;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x, top, &r, &up, &children, &n))
            break;
        if (children)
            XFree(children);
        if (up == root || up == None)
            break;
        top = up;
    }
    XWindowAttributes a {};
    XGetWindowAttributes(x, top, &a);
    XCloseDisplay(x);
    // The position is relative to the parent, here the root, and marks the border's outer corner.
    // The width leaves the border out, so 100 with a border of 2 gives 104.
    return ScreenRect { a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width };
}

bool move_pointer_into(std::string const& display, pid_t pid, int x, int y, std::string& why)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        why = "cannot open display " + display;
        return false;
    }
    Window window = window_of(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), pid);
    if (window == None) {
        XCloseDisplay(d);
        why = "no window of process " + std::to_string(pid) + " on " + display;
        return false;
    }
    // x and y count from the corner of the window that carries the process id, not from its frame,
    // and are not checked against its size.
    XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

#else

namespace {
void park_pointer(std::string const&) { }
}

bool move_pointer_into(std::string const&, pid_t, int, int, std::string& why)
{
    why = "the tests were built without the X library";
    return false;
}

std::optional<ScreenRect> framed_rect_of(std::string const&, pid_t, std::string& why)
{
    why = "the tests were built without the X library";
    return std::nullopt;
}

bool close_window_of(std::string const&, pid_t, std::string& why)
{
    why = "the tests were built without the X library";
    return false;
}

#endif

}
