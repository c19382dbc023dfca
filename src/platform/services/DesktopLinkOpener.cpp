/*
 * Hands web addresses and files' folders to the desktop, through the portal first and through
 * xdg-open only when the portal reports Missing. open() and show_in_folder() do not wait for the
 * outcome: the portal's callback either settles the matter or calls xdg_open(), which has a
 * callback of its own. Those callbacks carry a life token, since this object may be gone when they
 * run.
 */
#include "platform/services/DesktopLinkOpener.h"

#include "platform/core/Log.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {

bool DesktopLinkOpener::is_web_address(std::string_view url)
{
    std::string_view rest = url;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return false;
    // Covers the whole address, not just the host. The cast matters where char is signed: bytes
    // from 0x80 up would be negative there, and non-ASCII UTF-8 text would be refused.
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    // The host ends at the first /, ? or #, so an @ in the path or query is not taken for
    // user@host.
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // user@host is refused: it is how an address hides where it really goes.
    if (auto at = host.find('@'); at != std::string_view::npos)
        return false;
    // Drops the port: "example.com:8080" gives "example.com", and "[::1]:80" gives "[::1]", cut at
    // the bracket because of its inner colons. ":80" leaves an empty name, as does "[::1", where
    // npos + 1 wraps to 0.
    std::string_view name = host.substr(0, host.starts_with('[') ? host.find(']') + 1 : host.rfind(':'));
    return clean && !name.empty() && name != "[";
}

bool DesktopLinkOpener::open(std::string_view url)
{
    // Copied because the callback may need the address after the caller's view has ended.
    std::string address(url);
    if (!is_web_address(url)) {
        log_line("link: refused: not an http or https address with a host");
        failed("it is not a web address");
        return false;
    }
    PortalCall call { "org.freedesktop.portal.OpenURI", "OpenURI", { std::string(), address }, {} };
    m_portal.request(std::move(call), [this, address, alive = life_token()](PortalOutcome const& outcome) {
        if (alive.expired())
            return;
        // Only Missing leads to the fallback; a failed or cancelled request is not tried again. A
        // cancel is logged without a notice.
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
    return true;
}

void DesktopLinkOpener::show_in_folder(std::filesystem::path const& file)
{
    std::filesystem::path absolute = std::filesystem::absolute(file);
    // OpenDirectory takes a descriptor, not a path. O_CLOEXEC keeps it from leaking into programs
    // started by exec.
    int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log_line("folder: cannot open " + absolute.string());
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
    std::string why_not;
    // The log line uses only the callback's own data, so it is written even after this object is
    // gone; failed() needs the object, hence the token check.
    bool started = m_launcher.run({ "xdg-open", target }, [this, what, alive = life_token()](ProcessResult const& result) {
        log_line(what + ": xdg-open: " + (result.ok() ? std::string("ok") : "failed (" + result.describe() + ")"));
        if (!result.ok() && !alive.expired())
            failed("xdg-open failed (" + result.describe() + ")");
    }, &why_not);
    if (started)
        return;
    log_line(what + ": xdg-open: failed (" + why_not + ")");
    if (!ProcessLauncher::find_program("xdg-open"))
        failed("there is no program here to open it with; install xdg-utils");
    else
        failed("xdg-open did not start (" + why_not + ")");
}

void DesktopLinkOpener::failed(std::string const& why)
{
    if (m_notices)
        m_notices->show("Could not open the link: " + why);
}

}
