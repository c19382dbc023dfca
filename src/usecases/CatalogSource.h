// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/net/WebClient.h"
#include "protocol/CatalogReader.h"
#include "protocol/Layout.h"
#include "protocol/Resimler.h"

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
net::WebRequestRef fetch_catalog(net::WebClient& web, std::string const& address);

// What is wrong with a reply and its reading, if anything: a catalog cut short at a bad element
// builds nothing either.
std::optional<CatalogError> catalog_problem(net::WebRequest const& reply,
                                            protocol::CatalogReader::Reading const& reading);

// The whole catalog of a finished reply.
Result<std::vector<Resimler>, CatalogError> read_catalog(net::WebRequest const& reply);

// "not JSON (...)", "not a JSON array", "element 3 \"ID\" is missing", or the client's message.
std::string describe(CatalogError const& error);

}
