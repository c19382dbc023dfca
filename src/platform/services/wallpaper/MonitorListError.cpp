// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/MonitorListError.h"

namespace lumora::services {

namespace {

using Kind = MonitorListError::Kind;

// Words a MonitorListError for a notice or log. describe() picks the function for the lister, and
// that function words the kinds its desktop can report, with the subject put in where the text is
// about one output, screen, monitor or display. A kind without a case goes through default to the
// function's last return, so a newly added kind shows that general sentence until it gets a case
// of its own.
std::string sway(Kind kind, std::string const& output)
{
    switch (kind) {
    case Kind::NotJson: return "sway's list of outputs is not JSON";
    case Kind::NotAList: return "sway's list of outputs is not a list";
    case Kind::Unnamed: return "sway's an output without a name";
    case Kind::NoPlace: return "sway's output " + output + " has no rect or scale";
    case Kind::BadSize: return "sway's output " + output + " has a size that makes no sense";
    case Kind::NoMonitor: return "sway reports no active output";
    default: break;
    }
    return "sway described an output in a way Lumora does not understand";
}

std::string plasma(Kind kind, std::string const& subject)
{
    switch (kind) {
    case Kind::LineNotUnderstood: return "the screen line \"" + subject + "\" is not understood";
    case Kind::NoSize: return "screen " + subject + " has no size";
    case Kind::ListedTwice: return "screen " + subject + " is listed twice";
    case Kind::NoMonitor: return "Plasma reports no screen with a desktop";
    default: break;
    }
    // NotUnderstood has no case above and ends here, together with the kinds that belong to other
    // listers.
    return "Plasma's answer is not the text of a script";
}

std::string mutter(Kind kind, std::string const& monitor)
{
    std::string const state = "Mutter's display state: ";
    switch (kind) {
    case Kind::Unnamed: return state + "a logical monitor has no monitor";
    case Kind::BadPlace: return state + "monitor " + monitor + " has a place or scale that makes no sense";
    case Kind::BadSize: return state + "monitor " + monitor + " has a mode that makes no sense";
    case Kind::NoCurrentMode: return state + "monitor " + monitor + " has no current mode";
    case Kind::UnknownMonitor: return state + "monitor " + monitor + " is not among the monitors";
    case Kind::NoMonitor: return "Mutter reports no monitor";
    default: break;
    }
    return "Mutter's display state is not in the shape Lumora knows";
}

std::string randr(Kind kind, std::string const& subject)
{
    switch (kind) {
    case Kind::NoDisplay: return "the X display " + subject + " cannot be opened";
    case Kind::NoSize: return "monitor " + subject + " has no name or no size";
    case Kind::NoMonitor: return "the X server lists no monitor";
    default: break;
    }
    // NoRandr ends here. Another RandR kind added without a case would also be told as a missing
    // RandR 1.5, which would mislead the user.
    return "the X server has no RandR 1.5, which lists monitors";
}

}

std::string describe(MonitorListError const& error)
{
    switch (error.lister) {
    case MonitorListError::Lister::Sway: return sway(error.kind, error.subject);
    case MonitorListError::Lister::Plasma: return plasma(error.kind, error.subject);
    case MonitorListError::Lister::Mutter: return mutter(error.kind, error.subject);
    // Randr leaves the switch so that the return below covers it and every path returns a text.
    // Without a default label, a compiler can warn when a lister is added but not handled.
    case MonitorListError::Lister::Randr: break;
    }
    return randr(error.kind, error.subject);
}

}
