// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/portal/DesktopPortal.h"

#include <cstdlib>
#include <filesystem>

#include <algorithm>

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstring>
#include <unistd.h>

namespace lumora::services {

namespace {

// Sends requests to the desktop portal, and plain method calls, over the session bus without
// blocking for the answer. request() and call() store a heap record, send the message and return.
// poll() runs the bus, whose callbacks find their record through the userdata pointer and mark it
// finished. Its last step, deliver(), removes finished records and calls the handlers, so no
// handler runs inside request(), call() or a bus callback. A request takes two steps, a method
// reply and a later Response signal; a plain call ends with its reply.
constexpr char const* portal_name = "org.freedesktop.portal.Desktop";
constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* request_interface = "org.freedesktop.portal.Request";

// sd-bus reports failure as a negative errno, so the sign is turned before the lookup.
std::string errno_text(int negative_errno) { return std::strerror(-negative_errno); }

// Joins several lambdas into one visitor for std::visit, which picks the overload by the
// alternative the variant holds.
template<typename... Ts>
struct Overload : Ts... {
    using Ts::operator()...;
};
template<typename... Ts>
Overload(Ts...) -> Overload<Ts...>;

// Writes one dictionary entry: the key, then the value wrapped in a variant of the matching D-Bus
// type. A negative result leaves the message half written, and the caller must drop it.
int append_option(sd_bus_message* m, std::string const& key, PortalCall::Option const& value)
{
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r < 0)
        return r;
    r = sd_bus_message_append_basic(m, 's', key.c_str());
    if (r < 0)
        return r;
    r = std::visit(Overload {
                       [&](std::string const& s) { return sd_bus_message_append(m, "v", "s", s.c_str()); },
                       [&](bool b) { return sd_bus_message_append(m, "v", "b", b ? 1 : 0); },
                       [&](std::uint32_t u) { return sd_bus_message_append(m, "v", "u", u); },
                       [&](std::vector<UnixFd> const& fds) {
                           // The list needs two nested containers, the variant and the array in
                           // it, hence two closes below. Once q is negative the remaining steps
                           // are skipped and the first error is returned.
                           int q = sd_bus_message_open_container(m, 'v', "ah");
                           if (q >= 0)
                               q = sd_bus_message_open_container(m, 'a', "h");
                           for (auto const& fd : fds) {
                               if (q >= 0)
                                   q = sd_bus_message_append_basic(m, 'h', &fd.fd);
                           }
                           if (q >= 0)
                               q = sd_bus_message_close_container(m);
                           if (q >= 0)
                               q = sd_bus_message_close_container(m);
                           return q;
                       },
                   },
                   value);
    if (r < 0)
        return r;
    return sd_bus_message_close_container(m);
}

int append_call(sd_bus_message* m, PortalCall const& call)
{
    for (auto const& arg : call.args) {
        int r = std::visit(Overload {
                               [&](std::string const& s) { return sd_bus_message_append_basic(m, 's', s.c_str()); },
                               [&](UnixFd const& fd) { return sd_bus_message_append_basic(m, 'h', &fd.fd); },
                           },
                           arg);
        if (r < 0)
            return r;
    }
    // The options come after the positional arguments, and the array is written even when there
    // are none, since the signature includes it.
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    for (auto const& [key, value] : call.options) {
        if (r >= 0)
            r = append_option(m, key, value);
    }
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r;
}

}

char const* to_string(PortalStatus status)
{
    switch (status) {
    case PortalStatus::Done: return "done";
    case PortalStatus::Cancelled: return "cancelled";
    case PortalStatus::Ended: return "ended";
    case PortalStatus::Missing: return "missing";
    case PortalStatus::Failed: return "failed";
    case PortalStatus::TimedOut: return "no answer";
    }
    return "failed";
}

// sd-bus calls these; as the portal's friend they reach its requests.
struct PortalCallbacks {
    using Pending = DesktopPortal::Pending;
    static int on_reply(sd_bus_message*, void*, sd_bus_error*);
    static int on_response(sd_bus_message*, void*, sd_bus_error*);
    static int on_owner_change(sd_bus_message*, void*, sd_bus_error*);
    static int on_call_reply(sd_bus_message*, void*, sd_bus_error*);
};

// sd-bus holds a raw pointer to this record as userdata, so it must stay at its address until its
// slot is released.
struct DesktopPortal::Call {
    DesktopPortal* portal = nullptr;
    std::uint64_t id = 0;
    sd_bus_slot* slot = nullptr;
    Reply done;
    sd_bus_message* reply = nullptr; // held from its arrival until it is delivered
    std::string error;
    bool finished = false;
};

struct DesktopPortal::Pending {
    DesktopPortal* portal = nullptr;
    std::uint64_t id = 0;
    std::string path;
    // Two slots for two messages: this one listens for the Response signal, the next one for the
    // reply to the method call.
    sd_bus_slot* match = nullptr;
    sd_bus_slot* reply = nullptr;
    double deadline = 0;   // for the call's own reply; the answer itself has none
    bool accepted = false; // the call has been answered with its request object
    Done done;
    bool finished = false;
};

DesktopPortal::DesktopPortal(Clock clock, double timeout_seconds)
    : m_clock(std::move(clock))
    , m_timeout(timeout_seconds)
{
}

// The slots go first so that no callback can reach a dying record. Handlers still waiting are
// dropped without being called; replies that arrived but were not delivered are released here.
DesktopPortal::~DesktopPortal()
{
    disconnect();
    for (auto& [id, call] : m_calls)
        sd_bus_message_unref(call->reply);
}

double DesktopPortal::now() const
{
    // The fallback clock is steady, so setting the system time cannot stretch or cut a deadline.
    if (m_clock)
        return m_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string DesktopPortal::no_bus(SystemError const& error) { return "no session bus (" + error.reason() + ")"; }

Result<Ok, SystemError> DesktopPortal::connect()
{
    // A connection the bus has closed since (the session ended, the daemon restarted) is made anew.
    if (m_bus && sd_bus_is_open(m_bus) <= 0) {
        for (auto& [id, pending] : m_pending) {
            // request() stores its record before it connects. Having no slot yet marks that record
            // as new, so it is spared and goes out on the new connection.
            if (pending->match || pending->reply)
                finish(*pending, PortalStatus::Failed, "the session bus went away");
        }
        disconnect();
    }
    if (m_bus)
        return Ok {};
    sd_bus* bus = nullptr;
    int r = 0;
    if (m_address.empty()) {
        r = sd_bus_open_user(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0)
            r = sd_bus_set_address(bus, m_address.c_str());
        // Being a bus client makes sd-bus say hello to the daemon, which assigns the unique name
        // that request_path() needs.
        if (r >= 0)
            r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0)
            r = sd_bus_start(bus);
    }
    if (r < 0) {
        sd_bus_unref(bus);
        return SystemError { -r, "session bus" };
    }
    m_bus = bus;
    // A request ends with the portal too: if the portal leaves the bus, no answer will come.
    std::string owner_match = std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='")
        + portal_name + "'";
    sd_bus_add_match_async(m_bus, &m_owner_watch, owner_match.c_str(), &PortalCallbacks::on_owner_change, nullptr,
                           this);
    return Ok {};
}

int PortalCallbacks::on_owner_change(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto& portal = *static_cast<DesktopPortal*>(userdata);
    char const *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    // The signal carries the name, its old owner and its new one. A new owner that isn't empty
    // means the portal started or was replaced, which ends nothing here.
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0 || !new_owner || *new_owner)
        return 0;
    // finish() leaves the records in the map, so calling it inside this loop is fine; deliver()
    // erases them later.
    for (auto& [id, pending] : portal.m_pending)
        portal.finish(*pending, PortalStatus::Failed, "the desktop portal went away");
    return 0;
}

// Releases the slots before the bus they belong to. Requests are not finished here, so connect()
// and poll() do that first, while calls get their error in the loop below.
void DesktopPortal::disconnect()
{
    for (auto& [id, call] : m_calls) {
        sd_bus_slot_unref(call->slot);
        call->slot = nullptr;
        if (!call->finished) {
            call->finished = true;
            call->error = "the session bus went away";
        }
    }
    for (auto& [id, pending] : m_pending) {
        sd_bus_slot_unref(pending->match);
        sd_bus_slot_unref(pending->reply);
        pending->match = pending->reply = nullptr;
    }
    sd_bus_slot_unref(m_owner_watch);
    m_owner_watch = nullptr;
    if (m_bus) {
        sd_bus_flush_close_unref(m_bus);
        m_bus = nullptr;
    }
}

std::string DesktopPortal::request_path(std::string const& token) const
{
    // The portal names the request object after the caller's unique bus name (":1.42" -> "1_42").
    char const* unique = nullptr;
    std::string sender;
    if (sd_bus_get_unique_name(m_bus, &unique) >= 0 && unique) {
        sender = unique[0] == ':' ? unique + 1 : unique;
        for (char& c : sender) {
            if (c == '.')
                c = '_';
        }
    }
    // For the sender ":1.42" and the token "lumora7_3" this gives
    // "/org/freedesktop/portal/desktop/request/1_42/lumora7_3".
    return std::string(portal_path) + "/request/" + sender + "/" + token;
}

// Replaces any earlier subscription, so a request listens on one path at a time. A failure
// finishes the request, which callers must check before going on.
void DesktopPortal::subscribe(Pending& pending, std::string const& path)
{
    sd_bus_slot_unref(pending.match);
    pending.match = nullptr;
    pending.path = path;
    int r = sd_bus_match_signal_async(m_bus, &pending.match, nullptr, path.c_str(), request_interface, "Response",
                                      &PortalCallbacks::on_response, nullptr, &pending);
    if (r < 0)
        finish(pending, PortalStatus::Failed, "cannot subscribe to the answer (" + errno_text(r) + ")");
}

// Guesses without connecting whether a bus is there; true is no promise that a portal will answer.
bool DesktopPortal::may_answer() const
{
    if (m_bus)
        return true;
    char const* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address set on this object wins over the environment. With neither, the usual socket in
    // the runtime directory is looked for.
    std::string address = !m_address.empty() ? m_address : (named ? named : "");
    std::error_code error;
    if (address.empty()) {
        char const* runtime = std::getenv("XDG_RUNTIME_DIR");
        return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
    }
    // "disabled:" is no bus (the host names it so that none is started); "unix:path=/run/user/
    // 1000/bus,guid=..." names a socket that can be looked for; any other kind is taken as there.
    if (address.starts_with("disabled:"))
        return false;
    constexpr std::string_view unix_path = "unix:path=";
    if (!address.starts_with(unix_path))
        return true;
    std::string path = address.substr(unix_path.size());
    // Without a comma find() gives npos and substr() keeps the whole path. The error_code overload
    // below makes a failed lookup count as absent instead of throwing.
    path = path.substr(0, path.find(','));
    return std::filesystem::exists(path, error);
}

void DesktopPortal::request(PortalCall call, Done done)
{
    auto pending = std::make_unique<Pending>();
    pending->portal = this;
    pending->id = m_next_token++;
    pending->done = std::move(done);
    pending->deadline = now() + m_timeout;
    // The reference stays good after the move, because only the owning pointer goes into the map,
    // not the record.
    Pending& p = *pending;
    m_pending.emplace(p.id, std::move(pending));

    if (auto connected = connect(); !connected) {
        // Even this early failure goes through finish(), so the caller hears of it from the next
        // deliver() and not from within request().
        finish(p, PortalStatus::Missing, no_bus(connected.error()));
        return;
    }
    // The process id and the counter keep tokens apart between processes and between requests.
    std::string token = "lumora" + std::to_string(getpid()) + "_" + std::to_string(p.id);
    call.options.emplace_back("handle_token", token);
    // Subscribing comes before the call: a portal that answers at once could otherwise send its
    // signal before anyone listens.
    subscribe(p, request_path(token));
    if (p.finished)
        return;

    sd_bus_message* message = nullptr;
    int r = sd_bus_message_new_method_call(m_bus, &message, portal_name, portal_path, call.interface.c_str(),
                                           call.method.c_str());
    if (r >= 0)
        r = append_call(message, call);
    if (r >= 0) {
        auto usec = static_cast<std::uint64_t>(m_timeout * 1e6);
        r = sd_bus_call_async(m_bus, &p.reply, message, &PortalCallbacks::on_reply, &p, usec);
    }
    // A queued message is kept alive by sd-bus itself, so this drops just the local reference;
    // null is accepted too.
    sd_bus_message_unref(message);
    if (r < 0)
        finish(p, PortalStatus::Failed, "cannot call " + call.method + " (" + errno_text(r) + ")");
}

void DesktopPortal::call(BusMethod method, Reply done)
{
    auto call = std::make_unique<Call>();
    call->portal = this;
    call->id = m_next_token++;
    call->done = std::move(done);
    Call& c = *call;
    m_calls.emplace(c.id, std::move(call));
    // Marks the record instead of calling the handler; deliver() later passes it a null reply with
    // this text.
    auto fail = [&c](std::string error) {
        c.finished = true;
        c.error = std::move(error);
    };
    if (auto connected = connect(); !connected) {
        fail(no_bus(connected.error()));
        return;
    }
    sd_bus_message* message = nullptr;
    int r = sd_bus_message_new_method_call(m_bus, &message, method.destination.c_str(), method.path.c_str(),
                                           method.interface.c_str(), method.method.c_str());
    for (auto const& text : method.texts) {
        if (r >= 0)
            r = sd_bus_message_append_basic(message, 's', text.c_str());
    }
    if (r >= 0) {
        // Seconds become microseconds, so 2.5 turns into 2,500,000. A plain call has no deadline
        // of its own: when this runs out, sd-bus hands on_call_reply() an error.
        auto usec = static_cast<std::uint64_t>(m_timeout * 1e6);
        r = sd_bus_call_async(m_bus, &c.slot, message, &PortalCallbacks::on_call_reply, &c, usec);
    }
    sd_bus_message_unref(message);
    if (r < 0)
        fail("cannot call " + method.method + " (" + errno_text(r) + ")");
}

int PortalCallbacks::on_call_reply(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto& c = *static_cast<DesktopPortal::Call*>(userdata);
    if (c.finished)
        return 0;
    c.finished = true;
    if (sd_bus_message_is_method_error(m, nullptr)) {
        sd_bus_error const* error = sd_bus_message_get_error(m);
        // Prefers the readable message, then the error's name, then a fixed word, so the text is
        // set even for a bare error.
        c.error = error && error->message ? error->message : (error && error->name ? error->name : "error");
        return 0;
    }
    // The message is only lent for the callback; this reference keeps it until deliver() has
    // passed it on.
    c.reply = sd_bus_message_ref(m);
    return 0;
}

int PortalCallbacks::on_reply(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto& p = *static_cast<Pending*>(userdata);
    // A finished record keeps its slots until deliver(), so messages handled in the same poll()
    // can still arrive here and must not change the outcome.
    if (p.finished)
        return 0;
    if (sd_bus_message_is_method_error(m, nullptr)) {
        sd_bus_error const* error = sd_bus_message_get_error(m);
        std::string detail = error && error->message ? error->message : (error && error->name ? error->name : "error");
        // These errors mean that nobody offers the portal or the wanted method, which is reported
        // apart from a call that was refused or went wrong.
        bool missing = sd_bus_error_has_names(
            error, "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
            "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownInterface",
            "org.freedesktop.DBus.Error.UnknownObject");
        p.portal->finish(p, missing ? PortalStatus::Missing : PortalStatus::Failed, detail);
        return 0;
    }
    // The request lives now: its answer may take as long as the user looks at the desktop's dialog.
    p.accepted = true;
    char const* handle = nullptr;
    if (sd_bus_message_read(m, "o", &handle) >= 0 && handle && p.path != handle) {
        // An older portal chose its own object path; the answer comes from there.
        p.portal->subscribe(p, handle);
    }
    return 0;
}

int PortalCallbacks::on_response(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto& p = *static_cast<Pending*>(userdata);
    if (p.finished)
        return 0;
    std::uint32_t response = 2;
    if (sd_bus_message_read(m, "u", &response) < 0) {
        p.portal->finish(p, PortalStatus::Failed, "unreadable answer");
        return 0;
    }
    // Zero is success and 1 is the user's cancel; any other code counts as ended, including values
    // not known here.
    switch (response) {
    case 0: p.portal->finish(p, PortalStatus::Done, {}); break;
    case 1: p.portal->finish(p, PortalStatus::Cancelled, "cancelled"); break;
    default: p.portal->finish(p, PortalStatus::Ended, "ended without doing it"); break;
    }
    return 0;
}

// The first outcome wins and later ones are ignored. The handler moves to m_ready, but the record
// stays in the map, which lets callers finish requests while they walk over it.
void DesktopPortal::finish(Pending& pending, PortalStatus status, std::string detail)
{
    if (pending.finished)
        return;
    pending.finished = true;
    m_ready.emplace_back(std::move(pending.done), PortalOutcome { status, std::move(detail) });
}

// Handlers may call request() or call() and so change the maps, so finished records are taken out
// before any handler runs.
void DesktopPortal::deliver()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second->finished) {
            sd_bus_slot_unref(it->second->match);
            sd_bus_slot_unref(it->second->reply);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // The list is moved aside first: a handler whose new request fails at once adds to m_ready,
    // and that outcome waits for the next round.
    auto ready = std::move(m_ready);
    m_ready.clear();
    for (auto& [done, outcome] : ready) {
        if (done)
            done(outcome);
    }
    std::vector<std::unique_ptr<Call>> answered;
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (it->second->finished) {
            sd_bus_slot_unref(it->second->slot);
            it->second->slot = nullptr;
            answered.push_back(std::move(it->second));
            it = m_calls.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& call : answered) {
        // The reply is null when the call failed, and is released right after the handler returns;
        // a handler that wants it longer must take its own reference.
        if (call->done)
            call->done(call->reply, call->error);
        sd_bus_message_unref(call->reply);
    }
}

std::size_t DesktopPortal::awaiting_answer() const
{
    // Counts requests the portal has taken on but not yet answered, such as those with a dialog
    // still open.
    return static_cast<std::size_t>(std::count_if(m_pending.begin(), m_pending.end(), [](auto const& entry) {
        return entry.second->accepted && !entry.second->finished;
    }));
}

void DesktopPortal::watch(WaitSet& set) const
{
    if (m_pending.empty() && m_calls.empty())
        return;
    bool const answered = std::any_of(m_calls.begin(), m_calls.end(), [](auto const& c) { return c.second->finished; });
    // Outcomes already waiting need no bus traffic, so the loop is told not to sleep and poll()
    // can deliver them at once.
    if (!m_ready.empty() || answered)
        return set.at_most(std::chrono::milliseconds(0));
    if (m_bus) {
        int events = sd_bus_get_events(m_bus);
        // An error or an empty event set falls back to waiting for input, so a message or a hangup
        // still wakes the loop.
        set.watch(sd_bus_get_fd(m_bus), static_cast<short>(events > 0 ? events : POLLIN));
        std::uint64_t until = 0;
        // sd-bus gives an absolute time in microseconds on the monotonic clock, with the largest
        // value for no timeout; hence the clock is read directly here and not through now().
        if (sd_bus_get_timeout(m_bus, &until) >= 0 && until != UINT64_MAX) {
            timespec ts {};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            auto const now_us
                = static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
            // Rounds up to whole milliseconds: 1500 µs left gives 2 ms. Rounding down would wake
            // the loop too early and make it spin.
            set.at_most(std::chrono::milliseconds(until > now_us ? (until - now_us + 999) / 1000 : 0));
        }
    }
    // Deadlines were set with now(), so they are compared with it. Accepted requests are left out,
    // as the user may take any time.
    double const t = now();
    for (auto const& [id, pending] : m_pending)
        if (!pending->finished && !pending->accepted)
            set.at_most(std::chrono::milliseconds(static_cast<long long>(std::ceil((pending->deadline - t) * 1000))));
}

void DesktopPortal::poll(std::chrono::milliseconds max_wait)
{
    if (m_bus && (!m_pending.empty() || !m_calls.empty())) {
        bool answered = std::any_of(m_calls.begin(), m_calls.end(), [](auto const& c) { return c.second->finished; });
        // Waits only when nothing is ready to deliver, and converts milliseconds to the
        // microseconds sd-bus expects. With a max_wait of zero the call never sleeps here.
        if (max_wait.count() > 0 && m_ready.empty() && !answered)
            sd_bus_wait(m_bus, static_cast<std::uint64_t>(max_wait.count()) * 1000);
        int r = 0;
        // Each call handles at most a little work and returns a positive number while there may be
        // more, so the loop drains the queue.
        while ((r = sd_bus_process(m_bus, nullptr)) > 0) { }
        if (r < 0) {
            // Requests are finished before disconnect(), which would release their slots without
            // giving them an outcome.
            for (auto& [id, pending] : m_pending)
                finish(*pending, PortalStatus::Failed, "the session bus went away (" + errno_text(r) + ")");
            disconnect();
        }
    }
    // The time is checked after the bus has been processed, so a reply that was already queued
    // beats its deadline.
    double t = now();
    for (auto& [id, pending] : m_pending) {
        if (!pending->finished && !pending->accepted && t >= pending->deadline)
            finish(*pending, PortalStatus::TimedOut, "no answer");
    }
    // Runs even without a bus, which is how a request that could not connect gets its outcome.
    deliver();
}

}
