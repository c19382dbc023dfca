// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The other-apps link, the rating prompt, quitting, and closing the other-apps panel.
#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/core/Trim.h"
#include "platform/engine/Engine.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/services/links/DesktopLinkOpener.h"
#include "platform/services/links/LinkOpener.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/store/PrefsStore.h"

namespace lumora {

namespace {

constexpr char const* other_apps_file = "OtherGames.txt";

// Why a finished request gives no address to open, or "" when it does.
std::string failure_of(net::WebRequest const& request)
{
    if (request.error() != net::WebError::None)
        return request.error_text().empty() ? net::web_error_name(request.error()) : request.error_text();
    if (request.status() < 200 || request.status() > 299)
        return "HTTP " + std::to_string(request.status());
    return {};
}

// The same, in the words of the notice.
std::string user_words(net::WebRequest const& request)
{
    if (request.error() == net::WebError::None || request.error() == net::WebError::Http)
        return "the catalog server answered HTTP " + std::to_string(request.status());
    return "the catalog server cannot be reached; check the connection and try again";
}

void tell(engine::Engine& engine, std::string const& why)
{
    if (auto* notices = engine.find_service<services::NoticeBoard>())
        notices->show("Could not open the link: " + why);
}

}

void GameManager::OtherButton() { start_routine("DigeruygulamalarLinkGel", DigeruygulamalarLinkGel()); }

// Only an answer that is an http or https address with a host reaches the browser: an error page,
// "javascript:" or a local file read from the server is never handed to the system.
Routine GameManager::DigeruygulamalarLinkGel()
{
    std::string address = net::join_address(engine().service<Settings>().server, other_apps_file);
    auto request = engine().service<net::WebClient>().get_text(address);
    co_await engine::wait_for(request);
    if (std::string failure = failure_of(*request); !failure.empty()) {
        log_line(std::string(other_apps_file) + ": not opened: " + failure);
        tell(engine(), user_words(*request));
        co_return;
    }
    std::string link(trim(request->text()));
    if (link.empty()) {
        log_line(std::string(other_apps_file) + ": not opened: the file is empty");
        tell(engine(), "the catalog server gave no address");
        co_return;
    }
    if (!services::DesktopLinkOpener::is_web_address(link)) {
        log_line(std::string(other_apps_file) + ": not opened: not an http or https address with a host");
        tell(engine(), "the catalog server gave no web address");
        co_return;
    }
    // The opener tells the user itself when it cannot open the address.
    if (auto* opener = engine().find_service<services::LinkOpener>())
        opener->open(link);
    else {
        log_line(std::string(other_apps_file) + ": not opened: no way to open links here");
        tell(engine(), "there is no way to open links here");
    }
}

void GameManager::KapatOylamaButton()
{
    engine().service<store::PrefsStore>().set_int("OylamaDurum", 1);
    start_routine("DigeruygulamalarLinkGel", DigeruygulamalarLinkGel());
}

void GameManager::OyunuKapat()
{
    // Downloads end with the app; the store and the favourites are written at every change, so
    // nothing is left to save.
    engine().service<net::WebClient>().abort_all();
    engine().quit();
}

void GameManager::GecikmeliKapat()
{
    call_later("Kapat", 1.0, [this] { Kapat(); });
}

void GameManager::Kapat()
{
    if (OthersPanel)
        OthersPanel->hide();
}

}
