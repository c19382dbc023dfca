#include "platform/services/DesktopLinkOpener.h"

#include "platform/core/Log.h"
#include "platform/net/WebAddress.h"

namespace lumora::services {

bool DesktopLinkOpener::is_web_address(std::string_view url)
{
    return net::web_address_problem(url).empty();
}

bool DesktopLinkOpener::open(std::string_view url)
{
    if (!is_web_address(url)) {
        log_line("link: refused: not an http or https address with a host");
        return false;
    }
    std::string const address = net::with_lower_case_scheme(url);
    PortalCall call { "org.freedesktop.portal.OpenURI", "OpenURI", { std::string(), address }, {} };
    m_portal.request(std::move(call), [this, address, alive = life_token()](PortalOutcome const& outcome) {
        if (alive.expired())
            return;
        if (outcome.status != PortalStatus::Missing) {
            bool ok = outcome.status == PortalStatus::Done;
            log_line(std::string("link: portal: ") + (ok ? "ok" : to_string(outcome.status)));
            return;
        }
        log_line("link: portal: missing (" + outcome.detail + ")");
        std::string why_not;
        bool started = m_launcher.run({ "xdg-open", address }, [](ProcessResult const& result) {
            log_line("link: xdg-open: " + (result.ok() ? std::string("ok") : "failed (" + result.describe() + ")"));
        }, &why_not);
        if (!started)
            log_line("link: xdg-open: failed (" + why_not + ")");
    });
    return true;
}

}
