// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/net/WebClient.h"
#include "protocol/CatalogChanges.h"
#include "protocol/CatalogReader.h"
#include "protocol/Layout.h"
#include "protocol/Resimler.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Why a catalog gave no pictures: the kind, and the cause as the client, the parser or the reader
// gave it. Worded by describe() where it is shown.
struct CatalogError {
    enum class Kind { Unreachable, NotJson, NotArray, CutShort };
    Kind kind = Kind::Unreachable;
    std::string cause;
};

// The catalog of a layout on the catalog server: where it is, how it is asked for (the server
// first, with the kept copy's tag; the kept copy only when the server cannot be reached or errs)
// and how a reply is judged. The app's catalog loader and `lumora rotate` both read it so.
std::string catalog_address(std::string_view server, std::string_view collection, protocol::Layout layout);
// The whole catalog, the kept copy's tag sent along (If-None-Match).
net::WebRequestRef fetch_catalog(net::WebClient& web, std::string const& address);

// What a launch's catalog request ended with: the text of a whole catalog (the server's, or the
// kept copy), and where the server answered changes, the changes to bring the kept copy up to
// date with (bring_up_to_date) before it is the whole catalog.
struct CatalogReply {
    std::string text;
    std::optional<protocol::CatalogChanges> changes;
    net::WebError error = net::WebError::None; // what the server answered, even when the kept copy stands in
    std::string error_text;
    bool from_cache = false; // the text is the kept copy as it was kept
    bool kept_copy_stands_in = false;
    bool network_error() const { return error == net::WebError::Network; }
};

// The catalog asked for as a launch does: with a kept copy whose tag is known, the changes since
// it first; the whole catalog (fetch_catalog) when there is none, or when the server neither tells
// the changes nor sends the whole catalog in their place, or when the changes do not add up.
// Without a connection (or with a server that errs) the kept copy stands in, as it does for the
// whole catalog. A routine waits for request(), then calls take(): true when the reply is there,
// false when another request was started (wait for that one in turn).
class CatalogFetch {
public:
    CatalogFetch(net::WebClient& web, std::string_view server, std::string_view collection, protocol::Layout layout);

    std::string const& address() const { return m_address; }
    net::WebRequestRef const& request() const { return m_request; }
    bool take();
    CatalogReply& reply() { return m_reply; }

    // The changes did not add up: asks for the whole catalog instead (wait, take() again).
    void ask_for_whole_catalog(std::string const& why);
    // Keeps the catalog the changes made, under the tag the server named for it.
    void keep(std::string const& whole_text);

private:
    net::WebClient& m_web;
    std::string m_collection;
    protocol::Layout m_layout;
    std::string m_address;
    std::string m_kept_tag;
    bool m_asking_changes = false;
    net::WebRequestRef m_request;
    CatalogReply m_reply;
};

// Makes `text` (the kept copy) and `records` the whole catalog that the changes bring it to; an
// error that says what did not add up. Safe on a worker thread: it touches only its arguments.
Result<Ok, protocol::ChangesError> bring_up_to_date(std::string& text, std::vector<Resimler>& records,
                                                    protocol::CatalogChanges const& changes,
                                                    protocol::CatalogReader& reader);

// What is wrong with a reply and its reading, if anything: a catalog cut short at a bad element
// builds nothing either.
std::optional<CatalogError> catalog_problem(CatalogReply const& reply, protocol::CatalogReader::Reading const& reading);

// The whole catalog for callers that can wait (the commands): fetched as a launch fetches it,
// `wait` driving the client until a request is done.
Result<std::vector<Resimler>, CatalogError> fetch_whole_catalog(
    net::WebClient& web, std::string_view server, std::string_view collection, protocol::Layout layout,
    std::function<void(net::WebRequestRef const&)> const& wait);

// "not JSON (...)", "not a JSON array", "element 3 \"ID\" is missing", or the client's message.
std::string describe(CatalogError const& error);

}
