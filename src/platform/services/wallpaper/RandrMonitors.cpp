#include "platform/services/wallpaper/RandrMonitors.h"
#include "platform/core/Trim.h"

#include <charconv>

namespace lumora::services {

namespace {

// Reads a whole number (a sign allowed) at the front of `text` and moves past it.
bool take_number(std::string_view& text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool take(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// " 0: +*DP-1 2560/597x1440/336+0+0  DP-1" (a negative position is written "+-N").
Result<Monitor, std::string> monitor_line(std::string_view line, int expected_index)
{
    std::string bad = "the monitor line \"" + std::string(trim(line)) + "\" is not understood";
    std::string_view rest = trim(line);
    int index = -1;
    if (!take_number(rest, index) || !take(rest, ':') || !take(rest, ' '))
        return bad;
    if (index != expected_index)
        return std::string("the monitors are not numbered in order");
    take(rest, '+');
    take(rest, '*');
    auto space = rest.find(' ');
    if (space == 0 || space == std::string_view::npos)
        return bad;
    Monitor monitor;
    monitor.name = std::string(rest.substr(0, space));
    rest.remove_prefix(space + 1);
    int mm_width = 0;
    int mm_height = 0;
    if (!take_number(rest, monitor.width) || !take(rest, '/') || !take_number(rest, mm_width) || !take(rest, 'x')
        || !take_number(rest, monitor.height) || !take(rest, '/') || !take_number(rest, mm_height) || !take(rest, '+')
        || !take_number(rest, monitor.x) || !take(rest, '+') || !take_number(rest, monitor.y))
        return bad;
    if (!rest.empty() && rest.front() != ' ')
        return bad;
    if (monitor.width <= 0 || monitor.height <= 0)
        return "monitor " + monitor.name + " has no size";
    return monitor;
}

}

std::vector<std::string> RandrMonitors::query() { return { "xrandr", "--listactivemonitors" }; }

Result<std::vector<Monitor>, std::string> RandrMonitors::parse(std::string_view reply)
{
    std::vector<std::string_view> lines;
    while (!reply.empty()) {
        auto end = reply.find('\n');
        if (auto line = trim(reply.substr(0, end)); !line.empty())
            lines.push_back(reply.substr(0, end));
        reply.remove_prefix(end == std::string_view::npos ? reply.size() : end + 1);
    }
    std::string_view first = lines.empty() ? std::string_view() : trim(lines.front());
    if (first.find("RandR") != std::string_view::npos)
        return "the X server cannot list its monitors (" + std::string(first) + ")";
    int count = -1;
    if (!first.starts_with("Monitors: "))
        return std::string("xrandr's list of monitors is not understood");
    first.remove_prefix(10);
    if (!take_number(first, count) || !first.empty() || count < 0)
        return std::string("xrandr's count of monitors is not understood");
    if (count == 0)
        return std::string("the X server reports no active monitor");
    if (static_cast<std::size_t>(count) != lines.size() - 1)
        return "xrandr counts " + std::to_string(count) + " monitors but lists " + std::to_string(lines.size() - 1);
    std::vector<Monitor> monitors;
    for (int i = 0; i < count; ++i) {
        auto monitor = monitor_line(lines[static_cast<std::size_t>(i) + 1], i);
        if (!monitor)
            return monitor.error();
        monitors.push_back(*monitor);
    }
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
