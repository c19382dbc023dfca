// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "StandInPortal.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::services::testing {

namespace {

// Starts a dbus-daemon as a child process, connects to it and answers the method calls that arrive
// there. The constructor does the whole set-up on the caller's thread and starts the serving
// thread last; from then on only that thread uses the connection, until the destructor joins it.
// The handlers run on the serving thread and record what they receive under the mutex, and the
// accessors copy those records out under the same mutex. A set-up step that fails returns early
// with ready() still false, and the destructor copes with whatever was made by then.
constexpr char const* config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Goes back to the start first, because a passed descriptor shares its offset with the sender's,
// which may stand at the end after writing. A read error ends the loop as the end of the file
// does, with what was read so far. The descriptor is not closed here: it belongs to the message.
std::string read_fd(int fd)
{
    std::string out;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

}

// Compares the whole "key=value" text, so "subject" alone does not match "subject=S".
bool StandInPortal::Call::has(std::string const& option) const
{
    for (auto const& o : options) {
        if (o == option)
            return true;
    }
    return false;
}

StandInPortal::StandInPortal(std::set<std::string> interfaces, Answer answer, std::vector<ScriptReply> plasma)
    : m_interfaces(std::move(interfaces))
    , m_answer(answer)
    , m_plasma(std::move(plasma))
{
    std::string text = config;
    text.replace(text.find("@DIR@"), 5, m_dir.path().string());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the daemon reads it.
    std::ofstream(m_dir / "bus.conf") << text;

    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // If the fork fails, pid is -1 and no one holds the write end after the parent closes its own,
    // so the read below ends at once and the address stays empty.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, STDERR_FILENO);
        std::string conf = "--config-file=" + (m_dir / "bus.conf").string();
        // The write end of the pipe stays open across execl, and the daemon prints its address to
        // that number.
        std::string print = "--print-address=" + std::to_string(fds[1]);
        ::execl("/usr/bin/dbus-daemon", "dbus-daemon", conf.c_str(), print.c_str(), "--nofork", "--nopidfile",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    m_daemon = pid;
    char c = 0;
    // Blocks until the daemon has printed its address line. If the daemon could not be started,
    // its exit closes the last write end, and the loop stops instead of waiting forever.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        m_address += c;
    ::close(fds[0]);
    if (m_address.empty())
        return;

    if (sd_bus_new(&m_bus) < 0 || sd_bus_set_address(m_bus, m_address.c_str()) < 0
        || sd_bus_set_bus_client(m_bus, 1) < 0 || sd_bus_start(m_bus) < 0)
        return;
    // The names are taken before ready() turns true, so a client that waits for it finds them
    // owned.
    if (sd_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", 0) < 0)
        return;
    if (sd_bus_add_object(m_bus, nullptr, "/org/freedesktop/portal/desktop", &StandInPortal::on_message, this) < 0)
        return;
    if (m_answer == Answer::StoredRefusal
        && (sd_bus_request_name(m_bus, "org.freedesktop.impl.portal.PermissionStore", 0) < 0
            || sd_bus_add_object(m_bus, nullptr, "/org/freedesktop/impl/portal/PermissionStore",
                                 &StandInPortal::on_lookup, this)
                < 0))
        return;
    if (!m_plasma.empty()
        && (sd_bus_request_name(m_bus, "org.kde.plasmashell", 0) < 0
            || sd_bus_add_object(m_bus, nullptr, "/PlasmaShell", &StandInPortal::on_script, this) < 0))
        return;
    m_ready = true;
    m_thread = std::thread([this] { serve(); });
}

StandInPortal::~StandInPortal()
{
    // The order matters: the thread has to be joined before the connection it uses is closed. It
    // notices the flag within about 20 ms, the longest that serve waits.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    // The check keeps a pid of -1 away from kill, which would take it to mean every process it may
    // signal. Waiting reaps the child and makes sure it is gone before the members, and with them
    // its folder, are destroyed.
    if (m_daemon > 0) {
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
}

std::vector<StandInPortal::Call> StandInPortal::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void StandInPortal::serve()
{
    while (!m_stop) {
        // Handles everything already queued before sleeping; zero means nothing is left to do, and
        // an error ends the inner loop too.
        while (sd_bus_process(m_bus, nullptr) > 0) { }
        sd_bus_wait(m_bus, 20'000);
    }
}

int StandInPortal::on_message(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    return static_cast<StandInPortal*>(userdata)->handle(m);
}

std::vector<std::string> StandInPortal::scripts() const
{
    std::lock_guard lock(m_mutex);
    return m_scripts;
}

int StandInPortal::on_script(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<StandInPortal*>(userdata);
    // Zero tells sd-bus that the message was not handled here.
    if (!sd_bus_message_is_method_call(m, "org.kde.PlasmaShell", "evaluateScript"))
        return 0;
    char const* script = nullptr;
    sd_bus_message_read(m, "s", &script);
    std::string text = script ? script : "";
    {
        // Recorded before a reply is looked for, so a script that gets an error is listed as well.
        // The replies are read without the lock because nothing changes them after construction.
        std::lock_guard lock(self.m_mutex);
        self.m_scripts.push_back(text);
    }
    for (auto const& reply : self.m_plasma) {
        if (text.find(reply.when) == std::string::npos)
            continue;
        // The text goes through "%s" so that a percent sign in it is not taken for a format.
        if (!reply.error.empty())
            return sd_bus_reply_method_errorf(m, "org.freedesktop.DBus.Error.Failed", "%s", reply.error.c_str());
        return sd_bus_reply_method_return(m, "s", reply.printed.c_str());
    }
    return sd_bus_reply_method_errorf(m, "org.freedesktop.DBus.Error.Failed", "no reply for this script");
}

// Lookup(s table, s id) -> (a{sas} permissions, v data): "no" for the app id "" in the wallpaper
// table, and an unrelated app's "yes" beside it.
int StandInPortal::on_lookup(sd_bus_message* m, void*, sd_bus_error*)
{
    if (!sd_bus_message_is_method_call(m, "org.freedesktop.impl.portal.PermissionStore", "Lookup"))
        return 0;
    char const* table = nullptr;
    char const* id = nullptr;
    sd_bus_message_read(m, "ss", &table, &id);
    if (std::string(table ? table : "") != "wallpaper" || std::string(id ? id : "") != "wallpaper") {
        sd_bus_reply_method_errorf(m, "org.freedesktop.portal.Error.NotFound", "No entry for %s", id ? id : "");
        return 1;
    }
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    // The 2 counts the dictionary entries, and each 1 is the length of the string array that
    // follows its key.
    sd_bus_message_append(reply, "a{sas}", 2, "org.example.Other", 1, "yes", "", 1, "no");
    sd_bus_message_append(reply, "v", "s", "");
    sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return 1;
}

int StandInPortal::handle(sd_bus_message* m)
{
    if (!sd_bus_message_is_method_call(m, nullptr, nullptr))
        return 0;
    std::string interface = sd_bus_message_get_interface(m) ? sd_bus_message_get_interface(m) : "";
    // A call to an interface that was not given gets an error and is not recorded.
    if (!m_interfaces.contains(interface)) {
        sd_bus_reply_method_errorf(m, "org.freedesktop.DBus.Error.UnknownMethod", "No such interface '%s'",
                                   interface.c_str());
        return 1;
    }
    Call call { interface, sd_bus_message_get_member(m), {}, {}, {} };

    // Arguments before the options: texts and descriptors, whatever the method.
    char type = 0;
    char const* contents = nullptr;
    // The first array is taken to be the options and ends the loop, as does the end of the
    // message. Other types have to be skipped, or the same argument would be seen again without
    // end.
    while (sd_bus_message_peek_type(m, &type, &contents) > 0 && type != 'a') {
        if (type == 's') {
            char const* s = nullptr;
            sd_bus_message_read_basic(m, 's', &s);
            call.texts.emplace_back(s ? s : "");
        } else if (type == 'h') {
            int fd = -1;
            sd_bus_message_read_basic(m, 'h', &fd);
            // Read at once, because the message closes its descriptors when it is freed.
            call.files.push_back(read_fd(fd));
        } else {
            sd_bus_message_skip(m, nullptr);
        }
    }
    std::string token;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        char const* key = nullptr;
        sd_bus_message_read_basic(m, 's', &key);
        sd_bus_message_peek_type(m, nullptr, &contents);
        std::string value;
        sd_bus_message_enter_container(m, 'v', contents);
        if (std::string(contents) == "s") {
            char const* s = nullptr;
            sd_bus_message_read_basic(m, 's', &s);
            value = s ? s : "";
        } else if (std::string(contents) == "b") {
            int b = 0;
            sd_bus_message_read_basic(m, 'b', &b);
            value = b ? "true" : "false";
        } else if (std::string(contents) == "ah") {
            sd_bus_message_enter_container(m, 'a', "h");
            int fd = -1;
            int count = 0;
            while (sd_bus_message_read_basic(m, 'h', &fd) > 0) {
                call.files.push_back(read_fd(fd));
                ++count;
            }
            sd_bus_message_exit_container(m);
            value = std::to_string(count) + " files";
        } else {
            // A value of another type is consumed but not kept, so it is recorded as "key=" with
            // nothing after it.
            sd_bus_message_skip(m, contents);
        }
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
        if (std::string(key) == "handle_token")
            token = value;
        call.options.push_back(std::string(key) + "=" + value);
    }
    sd_bus_message_exit_container(m);

    // Builds the request path that portal clients work out for themselves: a sender ":1.42" loses
    // its colon and becomes "1_42", and with the token "t" the path ends in "/request/1_42/t".
    std::string sender = sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) + 1 : "";
    for (char& c : sender) {
        if (c == '.')
            c = '_';
    }
    std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    {
        // Recorded before the reply goes out, so a client that has its answer can already find the
        // call in calls().
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    // The reply with the request path goes out before the Response signal on that path.
    sd_bus_reply_method_return(m, "o", path.c_str());
    if (m_answer != Answer::Never) {
        std::uint32_t response = m_answer == Answer::Success ? 0 : m_answer == Answer::Cancel ? 1 : 2;
        sd_bus_message* signal = nullptr;
        sd_bus_message_new_signal(m_bus, &signal, path.c_str(), "org.freedesktop.portal.Request", "Response");
        sd_bus_message_append(signal, "u", response);
        sd_bus_message_append(signal, "a{sv}", 0);
        sd_bus_send(m_bus, signal, nullptr);
        sd_bus_message_unref(signal);
    }
    return 1;
}

}
