// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server::testing {

struct HttpAnswer {
    long status = 0; // 0: the transfer failed
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case

    std::string header(std::string const& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A libcurl client on one easy handle, so its requests share a keep-alive connection. Paths are
// sent exactly as given (no dot-segment squashing).
class TestClient {
public:
    // `from`: the loopback address to connect from (127.0.0.2), as another client would.
    explicit TestClient(std::uint16_t port, std::string from = {});
    ~TestClient();
    TestClient(TestClient const&) = delete;
    TestClient& operator=(TestClient const&) = delete;

    HttpAnswer get(std::string const& path, std::vector<std::string> const& headers = {});
    HttpAnswer head(std::string const& path);
    HttpAnswer post(std::string const& path, std::string const& form, std::vector<std::string> const& headers = {});

private:
    HttpAnswer perform(std::string const& path, std::vector<std::string> const& headers);

    void* m_curl = nullptr;
    std::uint16_t m_port = 0;
    std::string m_interface;
};

// A socket connected to the server on 127.0.0.1, reads giving up after 10 s; closed when it goes.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port, std::string const& from = {});
    ~RawConnection();
    RawConnection(RawConnection const&) = delete;
    RawConnection& operator=(RawConnection const&) = delete;

    bool connected() const { return m_connected; }
    // False once the server has closed the connection (looked at without waiting).
    bool open_still() const;
    void send(std::string const& bytes);
    // Reads until `until` has arrived (empty: until the server closes); none on a timeout.
    std::optional<std::string> read(std::string const& until = "");

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Sends bytes on a fresh connection to 127.0.0.1 and returns everything the server answers
// until it closes (or 5 s pass): for requests no client library would send.
std::string raw_exchange(std::uint16_t port, std::string const& bytes);
// The status code of the first answer in a raw reply, 0 if none.
int raw_status(std::string const& reply);

// Form encoding of one value, every byte outside [A-Za-z0-9] escaped.
std::string form_escape(std::string_view value);

}
