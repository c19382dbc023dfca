// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/WebClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

namespace engine {
class Engine;
}

// One call of a query script on the catalog server, the same way for every caller:
//   - the form carries the script's own fields in the order given, then "taploadi" with the table
//     name (the identity word and "full" or "wide", the identity word's capitals kept);
//   - it is an application/x-www-form-urlencoded POST to the server address joined with
//     "Sorgular/<script>";
//   - the reply is plain text whose values are separated by ";", read by position.
// A caller computes the table name, stores it in its own `tabloadi`, sends, waits, and splits:
//
//     tabloadi = ScriptRequest::table_for_view(Manager->UygulamaAdim, Manager->OyunGorunum);
//     auto request = ScriptRequest("BegenArt.php", tabloadi).field("ID", ResimID).send(engine());
//     co_await engine::wait_for(request);
//     auto pieces = ScriptRequest::split_reply(request->text());
//
// Nothing here consults the request's error state or retries: a failed request simply completes
// with an empty (or unexpected) text, which the caller's reply handling meets like any short
// reply. The request is aborted when its last WebRequestRef goes, so a routine that is stopped
// takes its request with it.
class ScriptRequest {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    ScriptRequest(std::string_view script, std::string table_name);

    // Appends one of the script's fields. An integer is sent as its decimal text (no leading zeros,
    // a minus sign when negative).
    ScriptRequest& field(std::string name, std::string value);
    ScriptRequest& field(std::string name, std::int64_t value);

    // The script's fields in order, then "taploadi".
    Fields form() const;
    std::string const& script() const { return m_script; }
    std::string const& table_name() const { return m_table; }

    // The script's address on the server: the address joined with "Sorgular/<script>".
    static std::string address(std::string_view server, std::string_view script);

    // Starts the POST; wait for it with engine::wait_for(request).
    net::WebRequestRef send(net::WebClient& web, std::string_view server) const;
    // The same through the engine's services: the net::WebClient and the Settings' server address.
    net::WebRequestRef send(engine::Engine& engine) const;

    // The table name as the controller decides it: "full" when the view word is "PhoneFull",
    // "wide" for any other view word.
    static std::string table_for_view(std::string_view identity_word, std::string_view view_word);
    // The table name as a picture tile decides it: "full" in the scene "Menu", "wide" in any other
    // scene (in practice "Yatay"), like the tile's picture addresses.
    static std::string table_for_scene(std::string_view identity_word, std::string_view scene_name);

    // Splits the whole reply on ";": "5;" gives {"5", ""}, "" gives {""}, "128;Sea;Night;Blue" four
    // pieces. A list reply ends with ";", so its callers stop one piece before the end.
    static std::vector<std::string> split_reply(std::string_view reply);

    // A reply piece as a decimal int32: white space around it and one leading sign are accepted;
    // anything else, or a value outside int32, is none.
    static std::optional<std::int32_t> parse_int32(std::string_view piece);

private:
    std::string m_script;
    std::string m_table;
    Fields m_fields;
};

}
