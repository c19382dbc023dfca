// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

// The addresses whose word on the client's address is taken: a proxy in front (nginx) names the
// client in X-Real-IP or X-Forwarded-For; from anyone else those headers are ignored, since any
// client can send them. Entries are addresses or networks ("127.0.0.1", "10.0.0.0/8", "::1").
class TrustedProxies {
public:
    // None when an entry is not an address or network; `bad` then names it.
    static std::optional<TrustedProxies> parse(std::vector<std::string> const& entries, std::string* bad = nullptr);

    bool empty() const { return m_networks.empty(); }
    bool trusts(boost::asio::ip::address const& address) const;

    // The client's address of a request that came from `peer`: X-Real-IP from a trusted proxy,
    // else the last address of X-Forwarded-For that is not itself a trusted proxy (the one the
    // nearest trusted proxy saw), else the peer. A header that holds no address is ignored.
    boost::asio::ip::address client_of(boost::asio::ip::address const& peer, std::optional<std::string_view> real_ip,
                                       std::optional<std::string_view> forwarded_for) const;

private:
    struct Network {
        boost::asio::ip::address address;
        unsigned prefix = 0;
    };
    std::vector<Network> m_networks;
};

// The address as one text (an IPv4 address mapped into IPv6 as IPv4).
std::string address_text(boost::asio::ip::address const& address);

}
