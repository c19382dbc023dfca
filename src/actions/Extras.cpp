// The other-apps link, the rating prompt, quitting, and closing the other-apps panel.
#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/services/LinkOpener.h"
#include "platform/store/PrefsStore.h"

#include <algorithm>

namespace lumora {

namespace {

std::string trimmed(std::string const& text)
{
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// An address that may be handed to the browser: http or https, a host, no spaces or control
// characters. Anything else read from the server (an error page, "javascript:", a local file) is not.
bool openable(std::string const& address)
{
    std::string_view rest = address;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return false;
    auto host_end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, host_end);
    if (host.empty() || host.starts_with(':') || host.find('@') != std::string_view::npos)
        return false;
    return std::none_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

}

void GameManager::OtherButton() { start_routine("DigeruygulamalarLinkGel", DigeruygulamalarLinkGel()); }

Routine GameManager::DigeruygulamalarLinkGel()
{
    auto& settings = engine().service<Settings>();
    std::string address = net::join_address(settings.server, "OtherGames.txt");
    auto request = engine().service<net::WebClient>().get_text(address);
    co_await engine::wait_for(request);
    if (request->error() != net::WebError::None) {
        log_line("OtherGames.txt: not opened: " + request->error_text());
        co_return;
    }
    std::string link = trimmed(request->text());
    if (!openable(link)) {
        log_line("OtherGames.txt: not opened: not an http or https address with a host");
        co_return;
    }
    if (auto* opener = engine().find_service<services::LinkOpener>())
        opener->open(link);
    else
        log_line("OtherGames.txt: not opened: no way to open links here");
}

void GameManager::KapatOylamaButton()
{
    engine().service<store::PrefsStore>().set_int("OylamaDurum", 1);
    start_routine("DigeruygulamalarLinkGel", DigeruygulamalarLinkGel());
}

void GameManager::OyunuKapat()
{
    // Downloads end with the app; the store and the files are written at every change already.
    engine().service<net::WebClient>().abort_all();
    engine().quit();
}

void GameManager::GecikmeliKapat() { call_later("Kapat", 1.0, [this] { Kapat(); }); }

void GameManager::Kapat()
{
    if (OthersPanel)
        OthersPanel->hide();
}

}
