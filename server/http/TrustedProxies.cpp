// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/TrustedProxies.h"

#include <charconv>

namespace lumora::server {

namespace asio = boost::asio;

namespace {

asio::ip::address plain(asio::ip::address const& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

// Pieces of a comma-separated header often carry a blank, hence the trimming. Text holding more
// than an address gives none, without an exception.
std::optional<asio::ip::address> address_in(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    boost::system::error_code ec;
    auto const address = asio::ip::make_address(std::string(text), ec);
    if (ec) {
        return std::nullopt;
    }
    return plain(address);
}

// Compares only the first `prefix` bits; a prefix of 0 compares nothing and matches the whole
// family.
bool within(asio::ip::address const& address, asio::ip::address const& network, unsigned prefix)
{
    if (address.is_v4() != network.is_v4()) {
        return false;
    }
    auto compare = [prefix](auto const& a, auto const& b) {
        unsigned bits = prefix;
        for (std::size_t i = 0; i < a.size() && bits > 0; ++i) {
            unsigned const take = bits >= 8 ? 8 : bits;
            auto const mask = static_cast<unsigned char>(0xFF << (8 - take));
            if ((a[i] & mask) != (b[i] & mask)) {
                return false;
            }
            bits -= take;
        }
        return true;
    };
    if (address.is_v4()) {
        return compare(address.to_v4().to_bytes(), network.to_v4().to_bytes());
    }
    return compare(address.to_v6().to_bytes(), network.to_v6().to_bytes());
}

}

// One bad entry fails the whole list, so a typing error cannot quietly drop a proxy.
std::optional<TrustedProxies> TrustedProxies::parse(std::vector<std::string> const& entries, std::string* bad)
{
    TrustedProxies proxies;
    for (auto const& entry : entries) {
        std::string_view text = entry;
        auto const slash = text.find('/');
        auto address = address_in(text.substr(0, slash));
        // A bare address is a network of one: every bit must match. This is also the upper limit
        // for a given prefix.
        unsigned prefix = address && address->is_v4() ? 32 : 128;
        bool ok = address.has_value();
        if (ok && slash != std::string_view::npos) {
            auto const digits = text.substr(slash + 1);
            unsigned given = 0;
            auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), given);
            ok = error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && given <= prefix;
            prefix = given;
        }
        if (!ok) {
            if (bad != nullptr) {
                *bad = entry;
            }
            return std::nullopt;
        }
        proxies.m_networks.push_back({ *address, prefix });
    }
    return proxies;
}

bool TrustedProxies::trusts(asio::ip::address const& address) const
{
    auto const seen = plain(address);
    for (auto const& network : m_networks) {
        if (within(seen, network.address, network.prefix)) {
            return true;
        }
    }
    return false;
}

asio::ip::address TrustedProxies::client_of(asio::ip::address const& peer, std::optional<std::string_view> real_ip,
                                            std::optional<std::string_view> forwarded_for) const
{
    if (!trusts(peer)) {
        return plain(peer);
    }
    if (real_ip) {
        if (auto named = address_in(*real_ip)) {
            return *named;
        }
    }
    if (forwarded_for) {
        // Right to left: each trusted proxy appended the address it saw; the first one that is
        // not a trusted proxy is the client as far as anyone trusted can tell.
        std::string_view rest = *forwarded_for;
        while (!rest.empty()) {
            auto const comma = rest.rfind(',');
            auto const piece = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
            auto named = address_in(piece);
            if (!named) {
                // Nothing left of an unreadable piece is considered; the peer is the answer, as
                // when all pieces are trusted.
                break;
            }
            if (!trusts(*named)) {
                return *named;
            }
        }
    }
    return plain(peer);
}

std::string address_text(asio::ip::address const& address) { return plain(address).to_string(); }

}
