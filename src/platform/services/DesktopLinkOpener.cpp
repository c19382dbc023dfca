#include "platform/services/DesktopLinkOpener.h"

#include "platform/core/Log.h"

#include <algorithm>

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
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // user@host is refused: it is how an address hides where it really goes.
    if (auto at = host.find('@'); at != std::string_view::npos)
        return false;
    std::string_view name = host.substr(0, host.starts_with('[') ? host.find(']') + 1 : host.rfind(':'));
    return clean && !name.empty() && name != "[";
}

bool DesktopLinkOpener::open(std::string_view url)
{
    std::string address(url);
    if (!is_web_address(url)) {
        log_line("link: refused: not an http or https address with a host");
        return false;
    }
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
