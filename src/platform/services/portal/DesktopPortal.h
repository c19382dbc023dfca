// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/core/SystemError.h"
#include "platform/core/WaitSet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// sd-bus's types, named here so that only the portal's own source sees the sd-bus header.
struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace lumora::services {

// A file descriptor handed to the portal (the portal gets its own copy; ours stays ours).
struct UnixFd {
    int fd = -1;
};

// How a portal request ended. Missing means there is no portal (no session bus, nobody owns the
// portal's name) or it lacks the interface or method: the only case where a caller may try
// another way. Cancelled is the user's own choice and final.
enum class PortalStatus { Done, Cancelled, Ended, Missing, Failed, TimedOut };
char const* to_string(PortalStatus);

struct PortalOutcome {
    PortalStatus status = PortalStatus::Failed;
    std::string detail;
};

// One call of a portal method that answers through a request object: the arguments before the
// options (texts and descriptors), then the options dictionary, to which "handle_token" is added.
struct PortalCall {
    using Arg = std::variant<std::string, UnixFd>;
    using Option = std::variant<std::string, bool, std::uint32_t, std::vector<UnixFd>>;

    std::string interface;
    std::string method;
    std::vector<Arg> args;
    std::vector<std::pair<std::string, Option>> options;
};

// A method of some service on the session bus that answers at once (no request object), with
// text arguments: Mutter's display state, Plasma's scripting, the portal's permission store.
struct BusMethod {
    std::string destination;
    std::string path;
    std::string interface;
    std::string method;
    std::vector<std::string> texts;
};

// The desktop portal (org.freedesktop.portal.Desktop) over sd-bus. The connection opens on first
// use: the session bus of the environment, or a given address. A request subscribes to the
// Response signal of its request object before the method is called (the object path is known in
// advance from the handle token), and is then awaited from the frame loop through poll(). The call
// itself must be answered within the time-out (scene time when a clock is given); once it has
// been, the request lives until its answer comes, however long the user takes in the desktop's
// dialog, or until the bus goes away. Completions always run from poll(), on the UI thread.
class DesktopPortal {
public:
    using Done = std::function<void(PortalOutcome const&)>;
    using Clock = std::function<double()>;
    // The reply of a BusMethod, read with sd-bus's typed readers while the call runs; null with
    // the bus's own message when the call failed (no such service, an error reply, no answer).
    using Reply = std::function<void(sd_bus_message* reply, std::string const& error)>;

    explicit DesktopPortal(Clock clock = {}, double timeout_seconds = 120);
    ~DesktopPortal();
    DesktopPortal(DesktopPortal const&) = delete;
    DesktopPortal& operator=(DesktopPortal const&) = delete;

    // Empty: the user's session bus. Takes effect at the next connection.
    void set_bus_address(std::string address) { m_address = std::move(address); }
    void set_clock(Clock clock) { m_clock = std::move(clock); }
    double timeout_seconds() const { return m_timeout; }

    // Whether there is a session bus to ask (a portal may answer on it): false when none is named
    // and none is at its usual place, or the named socket is not there.
    bool may_answer() const;

    void request(PortalCall call, Done done);
    // Calls a method on the same connection; the reply is awaited (within the time-out) from poll().
    void call(BusMethod method, Reply done);
    void poll(std::chrono::milliseconds max_wait = {});
    // Adds the bus and the nearest reply deadline to a wait between frames (nothing when no
    // request is under way).
    void watch(WaitSet& set) const;
    std::size_t pending() const { return m_pending.size() + m_calls.size(); }
    // Requests whose call has been accepted and that wait for their answer.
    std::size_t awaiting_answer() const;

private:
    struct Pending;
    struct Call;
    // sd-bus's callbacks, defined beside the calls that register them.
    friend struct PortalCallbacks;

    // The connection to the session bus; the errno of the call that failed when there is none.
    Result<Ok, SystemError> connect();
    // "no session bus (No such file or directory)"
    static std::string no_bus(SystemError const& error);
    void disconnect();
    std::string request_path(std::string const& token) const;
    void subscribe(Pending&, std::string const& path);
    void finish(Pending&, PortalStatus, std::string detail);
    void deliver();
    double now() const;

    Clock m_clock;
    double m_timeout = 120;
    std::string m_address;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_owner_watch = nullptr;
    std::uint64_t m_next_token = 1;
    std::map<std::uint64_t, std::unique_ptr<Pending>> m_pending;
    std::vector<std::pair<Done, PortalOutcome>> m_ready;
    std::map<std::uint64_t, std::unique_ptr<Call>> m_calls;
};

}
