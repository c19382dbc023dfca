// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "support/TempDir.h"

#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lumora::services::testing {

// A private session bus for one test (its own dbus-daemon, which can start no services, so the
// real portal is never reached) with a stand-in desktop portal on it: it owns
// org.freedesktop.portal.Desktop, answers the interfaces it is given, records every call (the
// options as text, the bytes behind each descriptor) and answers with the chosen response: 0
// (success), 1 (cancelled), 2 (refused), or never. With StoredRefusal it answers 2 and also stands
// in for the portal's permission store, which holds a "no" to setting backgrounds for programs
// outside a sandbox (as after the user once pressed "Deny").
//
// Given script replies, it also stands in for Plasma's shell (org.kde.plasmashell, evaluateScript):
// each script gets the first reply whose `when` it contains (an empty `when` takes any), as the
// printed text or, when `error` is set, as a failure with that message; the scripts are recorded.
class StandInPortal {
public:
    enum class Answer { Success, Cancel, Refuse, StoredRefusal, Never };
    struct ScriptReply {
        std::string when;
        std::string printed;
        std::string error;
    };

    struct Call {
        std::string interface;
        std::string method;
        std::vector<std::string> texts;   // the text arguments before the options
        std::vector<std::string> files;   // the contents behind each descriptor, in order
        std::vector<std::string> options; // "key=value", bools as true/false
        bool has(std::string const& option) const;
    };

    explicit StandInPortal(std::set<std::string> interfaces
                           = { "org.freedesktop.portal.Wallpaper", "org.freedesktop.portal.OpenURI",
                               "org.freedesktop.portal.Email" },
                           Answer answer = Answer::Success, std::vector<ScriptReply> plasma = {});
    ~StandInPortal();

    // The bus address, for DBUS_SESSION_BUS_ADDRESS or DesktopPortal::set_bus_address.
    std::string const& address() const { return m_address; }
    bool ready() const { return m_ready; }

    std::vector<Call> calls() const;
    std::vector<std::string> scripts() const;

private:
    static int on_message(sd_bus_message*, void*, sd_bus_error*);
    static int on_lookup(sd_bus_message*, void*, sd_bus_error*);
    static int on_script(sd_bus_message*, void*, sd_bus_error*);
    int handle(sd_bus_message*);
    void serve();

    lumora::testing::TempDir m_dir;
    std::set<std::string> m_interfaces;
    Answer m_answer;
    int m_daemon = -1;
    std::string m_address;
    sd_bus* m_bus = nullptr;
    std::atomic<bool> m_ready = false;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::vector<ScriptReply> m_plasma;
    std::vector<std::string> m_scripts;
    std::thread m_thread;
};

}
