// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/links/DesktopLinkOpener.h"

#include "platform/core/Log.h"
#include "platform/net/WebAddress.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {

// Hands links and folders to the desktop in two stages: a request to the portal first, and
// xdg-open only when the portal answers Missing. Both stages finish in callbacks that can run
// after the opener is gone, so each checks a life token before it touches a member. Addresses must
// pass the web address test before either stage, while files are turned into an absolute path and
// an open descriptor. Failures end in one notice routine, except a cancelled portal request, which
// is only logged.
bool DesktopLinkOpener::is_web_address(std::string_view url) { return net::web_address_problem(url).empty(); }

bool DesktopLinkOpener::open(std::string_view url)
{
    if (!is_web_address(url)) {
        log_warning("link: refused: not an http or https address with a host");
        failed("it is not a web address");
        return false;
    }
    // An owned string, because the callback needs the address after the caller's view may have
    // ended.
    std::string const address = net::with_lower_case_scheme(url);
    PortalCall call { "org.freedesktop.portal.OpenURI", "OpenURI", { std::string(), address }, {} };
    m_portal.request(std::move(call), [this, address, alive = life_token()](PortalOutcome const& outcome) {
        if (alive.expired())
            return;
        // Only a missing portal leads to the fallback. A portal that failed or was cancelled has
        // given its answer, so the link is not tried a second way.
        if (outcome.status != PortalStatus::Missing) {
            bool ok = outcome.status == PortalStatus::Done;
            log_line(std::string("link: portal: ") + (ok ? "ok" : to_string(outcome.status)));
            if (!ok && outcome.status != PortalStatus::Cancelled)
                failed("the desktop did not open it (" + std::string(to_string(outcome.status)) + ")");
            return;
        }
        log_line("link: portal: missing (" + outcome.detail + ")");
        xdg_open("link", address);
    });
    // True means the request was handed over, not that the link opened; a later failure is told
    // through failed().
    return true;
}

void DesktopLinkOpener::show_in_folder(std::filesystem::path const& file)
{
    // Made absolute first, so that the fallback has a parent folder even for a bare name such as
    // "a.jpg".
    std::filesystem::path absolute = std::filesystem::absolute(file);
    int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log_warning("folder: cannot open " + absolute.string());
        failed("the file is no longer there");
        return;
    }
    PortalCall call { "org.freedesktop.portal.OpenURI", "OpenDirectory", { std::string(), UnixFd { fd } }, {} };
    m_portal.request(std::move(call), [this, absolute, alive = life_token()](PortalOutcome const& outcome) {
        if (alive.expired())
            return;
        if (outcome.status != PortalStatus::Missing) {
            bool ok = outcome.status == PortalStatus::Done;
            log_line(std::string("folder: portal: ") + (ok ? "ok" : to_string(outcome.status)));
            if (!ok && outcome.status != PortalStatus::Cancelled)
                failed("the desktop did not open the folder (" + std::string(to_string(outcome.status)) + ")");
            return;
        }
        log_line("folder: portal: missing (" + outcome.detail + ")");
        std::error_code ec;
        // The folder may have vanished while the portal was asked. The error code form reports
        // that as false and does not throw.
        if (!std::filesystem::is_directory(absolute.parent_path(), ec)) {
            failed("the folder is no longer there");
            return;
        }
        // The folder's own path, never a link: xdg-open shows it in the file manager.
        xdg_open("folder", absolute.parent_path().string());
    });
    ::close(fd); // the bus keeps its own copy of the descriptor
}

void DesktopLinkOpener::xdg_open(std::string const& what, std::string const& target)
{
    // Failure shows up in one of two places: a start error is returned here and the callback never
    // runs, or the program starts and its exit status reaches the callback.
    auto started = m_launcher.run(
        { "xdg-open", target }, [this, what, alive = life_token()](ProcessResult const& result) {
            log_line(what + ": xdg-open: " + (result.ok() ? std::string("ok") : "failed (" + result.describe() + ")"));
            // The log line above uses captured values only, so it is written even when the opener
            // is gone; failed() reads a member and needs it alive.
            if (!result.ok() && !alive.expired())
                failed("xdg-open failed (" + result.describe() + ")");
        });
    if (started)
        return;
    std::string const why_not = describe(started.error());
    log_line(what + ": xdg-open: failed (" + why_not + ")");
    if (started.error().kind == LaunchError::Kind::NotFound)
        failed("there is no program here to open it with; install xdg-utils");
    else
        failed("xdg-open did not start (" + why_not + ")");
}

void DesktopLinkOpener::failed(std::string const& why)
{
    // The board is optional, and nothing is logged here, so callers write their own log lines.
    if (m_notices)
        m_notices->show("Could not open the link: " + why);
}

}
