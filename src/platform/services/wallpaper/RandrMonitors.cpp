// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/RandrMonitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace lumora::services {

// Asks the X server for its active monitors and builds the feh command that gives them their
// pictures. ask() opens a connection for the one call and closes it on every return. The two
// methods are joined by order alone: feh is given no monitor names, so the pictures must follow
// the order of ask()'s list. That is why one monitor without a name or size fails the whole list,
// as leaving it out would shift the pictures after it.
Result<std::vector<Monitor>, MonitorListError> RandrMonitors::ask(std::string const& display)
{
    auto fail = [](MonitorListError::Kind kind, std::string subject = {}) {
        return MonitorListError { MonitorListError::Lister::Randr, kind, std::move(subject) };
    };
    std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(display.empty() ? nullptr : display.c_str()),
                                                  &XCloseDisplay);
    if (!x)
        return fail(MonitorListError::Kind::NoDisplay, display);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Version 1.5 gives 105 and passes, 1.4 gives 104 and is refused, since XRRGetMonitors came
    // with 1.5.
    if (!XRRQueryExtension(x.get(), &event_base, &error_base) || !XRRQueryVersion(x.get(), &major, &minor)
        || major * 100 + minor < 105)
        return fail(MonitorListError::Kind::NoRandr);
    int count = 0;
    // Declared after the connection, so it is freed before the display closes. A null list skips
    // the loop and ends as NoMonitor.
    std::unique_ptr<XRRMonitorInfo, void (*)(XRRMonitorInfo*)> list(
        XRRGetMonitors(x.get(), DefaultRootWindow(x.get()), True, &count), &XRRFreeMonitors);
    std::vector<Monitor> monitors;
    for (int i = 0; list && i < count; ++i) {
        XRRMonitorInfo const& info = list.get()[i];
        char* name = XGetAtomName(x.get(), info.name);
        Monitor monitor { name ? name : "", info.x, info.y, info.width, info.height };
        if (name)
            XFree(name);
        // The subject is the index, because the name may be the very thing that is empty.
        if (monitor.name.empty() || monitor.width <= 0 || monitor.height <= 0)
            return fail(MonitorListError::Kind::NoSize, std::to_string(i));
        monitors.push_back(std::move(monitor));
    }
    if (monitors.empty())
        return fail(MonitorListError::Kind::NoMonitor);
    return monitors;
}

std::vector<std::string> RandrMonitors::set_command(std::vector<std::filesystem::path> const& pictures_in_order)
{
    std::vector<std::string> argv { "feh", "--bg-fill" };
    for (auto const& picture : pictures_in_order)
        argv.push_back(picture.string());
    return argv;
}

}
