#pragma once

#include "server/http/CatalogCache.h"
#include "server/http/QueryScripts.h"
#include "server/http/Reply.h"
#include "server/http/RequestTarget.h"
#include "server/http/StaticFiles.h"

namespace lumora::server {

// Turns one request into one reply: the probe, the query scripts, the catalogs made from the
// store, and the static files. The target is checked before anything touches the disk or
// the store. Safe to call from several threads at once.
class Router {
public:
    Router(CatalogStore& store, StaticFiles files, MaintainerToken token)
        : m_store(store), m_files(std::move(files)), m_catalogs(store), m_scripts(store, std::move(token))
    {
    }

    Reply handle(IncomingRequest const& request);

private:
    Reply serve_catalog(IncomingRequest const& request, PictureSet const& set);
    Reply serve_file(IncomingRequest const& request, RequestTarget const& target);
    std::optional<PictureSet> catalog_set(RequestTarget const& target);

    CatalogStore& m_store;
    StaticFiles m_files;
    CatalogCache m_catalogs;
    QueryScripts m_scripts;
};

}
