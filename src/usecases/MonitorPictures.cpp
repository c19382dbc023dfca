// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/MonitorPictures.h"

#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <utility>

namespace lumora {

using protocol::Layout;
using services::Monitor;

namespace {

// Decides which of the two picture sets each monitor gets, says what to fetch for that, and cuts
// the fetched pictures to the monitors' shapes and sizes. The owner calls next_fetch, answers it
// with add or missing for the set it named, and repeats until it returns nothing; then cut makes
// the pictures and note words what the user should know about them. The state shared by these
// steps is one source per set: whether it was tried, its picture, and why there is none. A monitor
// beyond the picture limits refuses the whole plan from the start.
std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}

MonitorPictures::MonitorPictures(std::vector<Monitor> monitors)
{
    for (Monitor& monitor : monitors) {
        // A monitor without a size has no aspect to cut to, and a height of 0 would be a divisor
        // in cut. Dropping it shifts the later ones, so the index given to cut counts the kept
        // monitors, not the constructor's list.
        if (monitor.width <= 0 || monitor.height <= 0)
            continue;
        // Only the first such monitor is remembered, and it is copied into the error before the
        // move below empties it.
        if (!m_refused && !gfx::within_picture_limits(monitor.width, monitor.height))
            m_refused = CutError { CutError::Kind::TooLarge, monitor, {}, {}, {} };
        m_monitors.push_back(std::move(monitor));
    }
}

Layout MonitorPictures::matching_set(Monitor const& monitor)
{
    return monitor.portrait() ? Layout::Phone : Layout::Tablet;
}

std::string MonitorPictures::set_name(Layout set) { return set == Layout::Phone ? "phone" : "tablet"; }

Layout MonitorPictures::other_set(Layout set) { return set == Layout::Phone ? Layout::Tablet : Layout::Phone; }

std::optional<Layout> MonitorPictures::wanted_set(Monitor const& monitor) const
{
    Layout const own = matching_set(monitor);
    // A set is wanted while it is untried or has a picture. So the other set comes into play only
    // once the monitor's own was tried and failed, and nothing is left when both have failed.
    if (!source(own).tried || source(own).picture)
        return own;
    Layout const other = other_set(own);
    if (!source(other).tried || source(other).picture)
        return other;
    return std::nullopt;
}

std::optional<MonitorPictures::Fetch> MonitorPictures::next_fetch() const
{
    std::optional<Fetch> next;
    // cut would refuse in any case, so no picture is fetched for it.
    if (m_refused)
        return next;
    for (Monitor const& monitor : m_monitors) {
        std::optional<Layout> set = wanted_set(monitor);
        // A tried set that is still wanted already has its picture, so this monitor needs no
        // further fetch.
        if (!set || source(*set).tried)
            continue;
        // The first monitor still waiting chooses the set. Monitors that wait for the other one
        // are passed over and get their turn in a later call.
        if (!next)
            next = Fetch { *set, {} };
        if (next->set != *set)
            continue;
        // One decode serves every monitor that waits for this set.
        next->fit.width = std::max(next->fit.width, monitor.width);
        // Width and height grow separately, so the fit may match no single monitor: 2560x1080 and
        // 1920x1200 waiting for the same set give 2560x1200.
        next->fit.height = std::max(next->fit.height, monitor.height);
    }
    return next;
}

void MonitorPictures::add(Layout set, gfx::Image picture)
{
    Source& s = source(set);
    // Set on success and failure alike. Otherwise next_fetch would name the same set again without
    // end, and wanted_set would never move on to the other one.
    s.tried = true;
    if (picture.empty()) {
        s.picture.reset();
        s.why = { Missing::Kind::Empty };
        return;
    }
    s.picture = std::move(picture);
    s.why = {};
}

void MonitorPictures::missing(Layout set, Missing why)
{
    Source& s = source(set);
    s.tried = true;
    s.picture.reset();
    s.why = std::move(why);
}

Result<std::vector<MonitorPictures::Cut>, MonitorPictures::CutError> MonitorPictures::cut() const
{
    if (m_refused)
        return *m_refused;
    if (m_monitors.empty())
        return CutError { CutError::Kind::NoMonitor, {}, {}, {}, {} };
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        // All or nothing: the first monitor that cannot be served ends the call with its error,
        // and the cuts made before it are discarded.
        auto one = cut(i);
        if (!one)
            return one.error();
        cuts.push_back(std::move(*one));
    }
    return cuts;
}

Result<MonitorPictures::Cut, MonitorPictures::CutError> MonitorPictures::cut(std::size_t index) const
{
    if (m_refused)
        return *m_refused;
    if (index >= m_monitors.size())
        return CutError { CutError::Kind::NoSuchMonitor, {}, {}, {}, {} };
    Monitor const& monitor = m_monitors[index];
    std::optional<Layout> set = wanted_set(monitor);
    // wanted_set also names a set that was not tried yet, so having a set does not mean having a
    // picture. Cutting before the fetches are finished ends here too.
    if (!set || !source(*set).picture) {
        Layout const own = matching_set(monitor);
        return CutError { CutError::Kind::NoPicture, monitor, own, source(own).why, source(other_set(own)).why };
    }
    // The centre of the picture in the monitor's shape, then sized to its resolution: the aspect
    // is the monitor's on both steps, so nothing is stretched.
    gfx::Image part = gfx::crop_to_aspect(*source(*set).picture, static_cast<double>(monitor.width) / monitor.height);
    Cut c;
    c.monitor = monitor;
    c.set = *set;
    c.matching = *set == matching_set(monitor);
    // The size is noted before scaling and before `part` may be moved away, since note reports it
    // as the size the picture really had. For a 1920x1080 monitor, a 3840x2400 source is cut to
    // 3840x2160 and then halved.
    c.source_width = part.width;
    c.source_height = part.height;
    c.picture = part.width == monitor.width && part.height == monitor.height
        ? std::move(part)
        : gfx::resize(part, monitor.width, monitor.height);
    return c;
}

std::string MonitorPictures::note(std::vector<Cut> const& cuts)
{
    std::vector<std::string> parts;
    for (Cut const& c : cuts) {
        if (!c.matching) {
            parts.push_back(c.monitor.name + " shows the " + set_name(c.set) + " picture cut to its shape (the "
                            + set_name(other_set(c.set)) + " picture could not be had)");
        }
        // Not an alternative to the test above: a monitor that shows the other set's picture
        // enlarged gets both notes.
        if (c.enlarged()) {
            parts.push_back("the picture for " + c.monitor.name + " is shown larger than it is ("
                            + size_text(c.monitor.pixel_width(), c.monitor.pixel_height()) + " from "
                            + size_text(c.source_width, c.source_height) + ")");
        }
    }
    std::string text;
    for (std::string const& part : parts) {
        if (!text.empty())
            text += "; ";
        text += part;
    }
    return text;
}

std::string describe(MonitorPictures::Missing const& why)
{
    switch (why.kind) {
    case MonitorPictures::Missing::Kind::Fetch: return describe(why.problem, why.status);
    case MonitorPictures::Missing::Kind::Empty: return "the picture is empty";
    case MonitorPictures::Missing::Kind::Unreadable: break;
    }
    return "its pixels could not be read";
}

std::string describe(MonitorPictures::CutError const& error)
{
    using Kind = MonitorPictures::CutError::Kind;
    Monitor const& monitor = error.monitor;
    switch (error.kind) {
    case Kind::TooLarge:
        return "monitor " + monitor.name + " reports " + std::to_string(monitor.width) + "x"
            + std::to_string(monitor.height) + " pixels, more than a wallpaper may have ("
            + std::to_string(gfx::max_picture_side) + " a side, " + std::to_string(gfx::max_picture_pixels)
            + " in all)";
    case Kind::NoMonitor: return "the desktop named no monitor with a size";
    case Kind::NoSuchMonitor: return "no such monitor";
    case Kind::NoPicture: break;
    }
    std::string const own = MonitorPictures::set_name(error.own_set);
    std::string const other = MonitorPictures::set_name(MonitorPictures::other_set(error.own_set));
    // When both sets failed for the same reason, such as an unreachable server, it is given once
    // instead of twice in one sentence.
    if (error.own == error.other)
        return "neither the " + own + " nor the " + other + " picture could be had for " + monitor.name + " ("
            + describe(error.own) + ")";
    return "neither the " + own + " picture (" + describe(error.own) + ") nor the " + other + " picture ("
        + describe(error.other) + ") could be had for " + monitor.name;
}

}
