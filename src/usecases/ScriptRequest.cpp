// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/ScriptRequest.h"

#include "usecases/Settings.h"
#include "platform/core/Trim.h"
#include "platform/engine/Engine.h"
#include "platform/net/Address.h"
#include "protocol/Scripts.h"
#include "protocol/Tables.h"

#include <charconv>

namespace lumora {

// Builds a form POST for one server script and takes its text reply apart. Fields gather in call
// order through field(), which returns the object for chaining, and form() puts the table name
// last, so fields have to be added before send(). Sending through the engine looks up the client
// and the server address, then goes through the other send(). The static helpers use no object
// state: some choose the table name beforehand, others read the reply afterwards.
ScriptRequest::ScriptRequest(std::string_view script, std::string table_name)
    : m_script(script)
    , m_table(std::move(table_name))
{
}

ScriptRequest& ScriptRequest::field(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

ScriptRequest& ScriptRequest::field(std::string name, std::int64_t value)
{
    return field(std::move(name), std::to_string(value));
}

ScriptRequest::Fields ScriptRequest::form() const
{
    // Works on a copy, so m_fields never gains the table entry and a second form() or send() does
    // not carry it twice.
    Fields fields = m_fields;
    fields.emplace_back(protocol::fields::table, m_table);
    return fields;
}

std::string ScriptRequest::address(std::string_view server, std::string_view script)
{
    return net::join_address(server, protocol::scripts::path(script));
}

net::WebRequestRef ScriptRequest::send(net::WebClient& web, std::string_view server) const
{
    return web.post_form(address(server, m_script), form());
}

net::WebRequestRef ScriptRequest::send(engine::Engine& engine) const
{
    return send(engine.service<net::WebClient>(), engine.service<Settings>().server);
}

std::string ScriptRequest::table_for_view(std::string_view identity_word, std::string_view view_word)
{
    return protocol::table_name(identity_word,
                                view_word == "PhoneFull" ? protocol::Layout::Phone : protocol::Layout::Tablet);
}

std::string ScriptRequest::table_for_scene(std::string_view identity_word, std::string_view scene_name)
{
    return protocol::table_name(identity_word, protocol::layout_of_scene(scene_name));
}

std::vector<std::string> ScriptRequest::split_reply(std::string_view reply) { return protocol::split_reply(reply); }

std::optional<std::int32_t> ScriptRequest::parse_int32(std::string_view piece)
{
    piece = trim(piece);
    // from_chars takes a minus but not a plus; a plus is dropped here so "+5" reads as 5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        // Without this, "+-5" would lose its plus and from_chars would read the rest as -5.
        if (!piece.empty() && piece.front() == '-')
            return std::nullopt;
    }
    if (piece.empty())
        return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first character it cannot use: "12a" leaves end at the "a" and is
    // refused, and "2147483648" gives an out-of-range error.
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}
