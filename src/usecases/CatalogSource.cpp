// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/CatalogSource.h"

#include "platform/net/Address.h"
#include "protocol/PicturePaths.h"
#include "usecases/CacheUse.h"

namespace lumora {

std::string catalog_address(std::string_view server, std::string_view collection, protocol::Layout layout)
{
    return net::join_address(server, protocol::PicturePaths::catalog_address(collection, layout));
}

net::WebRequestRef fetch_catalog(net::WebClient& web, std::string const& address)
{
    // The server is asked first: this start shows the catalog it answers now. The kept copy
    // stands in only when it cannot be reached or answers an error.
    return web.get_text_checked(address);
}

std::optional<CatalogError> catalog_problem(net::WebRequest const& reply,
                                            protocol::CatalogReader::Reading const& reading)
{
    using Outcome = protocol::CatalogReader::Outcome;
    if (reading.outcome != Outcome::Read) {
        if (reply.error() != net::WebError::None)
            return CatalogError { CatalogError::Kind::Unreachable, reply.error_text() };
        if (reading.outcome == Outcome::NotJson)
            return CatalogError { CatalogError::Kind::NotJson, json::to_string(reading.parse_error) };
        return CatalogError { CatalogError::Kind::NotArray, {} };
    }
    if (reading.stopped)
        return CatalogError { CatalogError::Kind::CutShort,
                              "element " + std::to_string(reading.stopped_at) + " "
                                  + protocol::describe(reading.problem) };
    return std::nullopt;
}

Result<std::vector<Resimler>, CatalogError> read_catalog(net::WebRequest const& reply)
{
    std::string text = reply.text();
    std::vector<Resimler> records;
    protocol::CatalogReader reader;
    auto const reading = reader.read(text, records);
    if (auto problem = catalog_problem(reply, reading))
        return *problem;
    return records;
}

std::string describe(CatalogError const& error)
{
    switch (error.kind) {
    case CatalogError::Kind::Unreachable: return error.cause;
    case CatalogError::Kind::NotJson: return "not JSON (" + error.cause + ")";
    case CatalogError::Kind::NotArray: return "not a JSON array";
    case CatalogError::Kind::CutShort: break;
    }
    return error.cause;
}

}
