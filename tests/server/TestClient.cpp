// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestClient.h"

#include <arpa/inet.h>

#include <cerrno>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace lumora::server::testing {

namespace {

// libcurl's global set-up, done once before any test thread makes a handle.
int const g_curl_ready = (curl_global_init(CURL_GLOBAL_DEFAULT), 0);

// libcurl calls this once for each piece of a body, so it appends. The piece has no terminating
// null, hence the explicit length. Returning less than size * count would make libcurl abort the
// transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<HttpAnswer*>(user)->body.append(data, size * count);
    return size * count;
}

// libcurl hands over one whole header line at a time, the status line included. "Content-Type:
// text/html\r\n" is stored as headers["content-type"] = "text/html", while "HTTP/1.1 200 OK" has
// no colon and is skipped. A name that comes twice keeps its last value.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user)
{
    std::string line(data, size * count);
    auto const colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) {
            value.pop_back();
        }
        static_cast<HttpAnswer*>(user)->headers[name] = value;
    }
    return size * count;
}

}

TestClient::TestClient(std::uint16_t port, std::string from) : m_curl(curl_easy_init()), m_port(port)
{
    if (!from.empty()) {
        // "host!" makes libcurl take the rest as an address or host name, never as the name of a
        // network interface.
        m_interface = "host!" + from;
        curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_INTERFACE, m_interface.c_str());
    }
}

TestClient::~TestClient() { curl_easy_cleanup(static_cast<CURL*>(m_curl)); }

// get(), head() and post() choose the method on the handle first; this sets the other options
// anew, since the handle keeps them between requests and the callbacks must write to this call's
// answer. An HTTP error such as 404 is still a completed transfer and gives that status.
HttpAnswer TestClient::perform(std::string const& path, std::vector<std::string> const& headers)
{
    auto* curl = static_cast<CURL*>(m_curl);
    HttpAnswer answer;
    std::string const url = "http://127.0.0.1:" + std::to_string(m_port) + path;
    curl_slist* list = nullptr;
    for (auto const& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Proxy settings in the environment would otherwise apply to the request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    // The handle stores only a pointer to the list, so it is cleared before the list is freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return answer;
}

HttpAnswer TestClient::get(std::string const& path, std::vector<std::string> const& headers)
{
    auto* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    return perform(path, headers);
}

HttpAnswer TestClient::head(std::string const& path)
{
    auto* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    auto answer = perform(path, {});
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    return answer;
}

HttpAnswer TestClient::post(std::string const& path, std::string const& form, std::vector<std::string> const& headers)
{
    auto* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy the form here, so `form` must live until perform() returns. The size
    // is given so that a null byte does not cut the form short.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    auto answer = perform(path, headers);
    // Back to GET, so the handle no longer uses its pointer to the caller's form.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return answer;
}

RawConnection::RawConnection(std::uint16_t port, std::string const& from) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    timeval limit { 10, 0 };
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!from.empty()) {
        sockaddr_in source {};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            return; // not connected
        }
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

RawConnection::~RawConnection() { ::close(m_fd); }

// MSG_PEEK leaves the byte for a later read(). A result of 0 is the server's close; EAGAIN means
// quiet but open. Unread bytes count as open, so an answer has to be read before the close behind
// it shows.
bool RawConnection::open_still() const
{
    char byte = 0;
    auto const got = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return m_connected && (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)));
}

// MSG_NOSIGNAL makes a send on a closed connection fail instead of raising SIGPIPE, which by
// default ends the test program.
void RawConnection::send(std::string const& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// The result may hold bytes past `until`, and nothing is kept for the next call. If the server
// closes first, what came is returned without `until`; a timeout or error drops it.
std::optional<std::string> RawConnection::read(std::string const& until)
{
    std::string got;
    char buffer[4096];
    while (until.empty() || got.find(until) == std::string::npos) {
        auto const n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::string raw_exchange(std::uint16_t port, std::string const& bytes)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return {};
    }
    timeval limit { 5, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        // send() may take only part of the bytes, so each turn goes on from where the last
        // stopped. After a failure the reply is still read, as the server may have answered before
        // closing.
        while (sent < bytes.size()) {
            auto const n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        char buffer[16384];
        for (;;) {
            auto const n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

int raw_status(std::string const& reply)
{
    int status = 0;
    // %*d reads the minor version without counting it, so one conversion means success: "HTTP/1.1
    // 404 Not Found" gives 404.
    if (std::sscanf(reply.c_str(), "HTTP/1.%*d %d", &status) != 1) {
        return 0;
    }
    return status;
}

// A space becomes %20, not +, and a two-byte UTF-8 character becomes two escapes, such as %C3%A9.
std::string form_escape(std::string_view value)
{
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

}
