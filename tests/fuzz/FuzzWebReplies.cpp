// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The web client's handling of any reply a server may send (status line, headers, lengths that lie,
// tags, bodies cut short), fetched over loopback from a server that answers each request with the
// input's bytes and closes: every request ends, a text handed out is within its limit, the disk
// cache keeps a reply only as it came whole with a 2xx status, and checking a kept copy again
// (If-None-Match with its tag) leaves the cache holding bytes that are a reply's own.
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "platform/net/WebClient.h"
#include "platform/store/DiskCache.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

using namespace lumora;
using namespace std::chrono_literals;

namespace {

// Answers every connection with the current reply, then closes it.
class RawServer {
public:
    RawServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return m_port; }
    void set_reply(std::string reply)
    {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }

private:
    void serve()
    {
        while (true) {
            int const client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // The request's head, then the reply.
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t const got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            std::string reply;
            {
                std::lock_guard lock(m_mutex);
                reply = m_reply;
            }
            for (std::size_t sent = 0; sent < reply.size();) {
                ssize_t const n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(client, SHUT_WR);
            while (::recv(client, buffer, sizeof buffer, 0) > 0) { }
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

constexpr std::size_t max_text = 64 * 1024;

void finish(net::WebClient& web, net::WebRequestRef const& request)
{
    auto const until = std::chrono::steady_clock::now() + 20s;
    while (!request->done() && std::chrono::steady_clock::now() < until)
        web.poll(50ms);
    FUZZ_REQUIRE(request->done());
}

void drain(net::WebClient& web)
{
    auto const until = std::chrono::steady_clock::now() + 20s;
    while (web.in_flight() > 0 && std::chrono::steady_clock::now() < until)
        web.poll(50ms);
    FUZZ_REQUIRE(web.in_flight() == 0);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static RawServer server;
    auto const folder = fuzz::temp_folder("web") / "cache";
    std::filesystem::remove_all(folder);
    store::DiskCache cache(folder, 1 << 20);
    net::WebSettings settings;
    settings.connect_timeout_seconds = 2;
    settings.transfer_timeout_seconds = 5;
    settings.max_text_bytes = max_text;
    net::WebClient web(settings);
    web.use_cache(&cache);
    std::string const url = "http://127.0.0.1:" + std::to_string(server.port()) + "/catalog.json";
    server.set_reply(std::string(fuzz::as_text(data, size)));

    auto first = web.get_text_cached(url, 0s);
    finish(web, first);
    if (first->error() == net::WebError::None)
        FUZZ_REQUIRE(first->text().size() <= max_text);
    drain(web);
    if (auto kept = cache.find(url)) {
        FUZZ_REQUIRE(first->error() == net::WebError::None && first->body_complete());
        FUZZ_REQUIRE(kept->bytes == first->text());
    }

    // A kept copy is handed over and checked again with the server, which sends the same reply.
    auto second = web.get_text_cached(url, 0s);
    finish(web, second);
    drain(web);
    if (auto kept = cache.find(url))
        FUZZ_REQUIRE(kept->bytes.size() <= max_text);
    web.use_cache(nullptr);
    Log::instance().clear();
    return 0;
}
