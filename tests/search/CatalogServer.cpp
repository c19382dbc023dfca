// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/CatalogServer.h"

#include <fstream>
#include <iterator>

namespace lumora::testing {

namespace fs = std::filesystem;

namespace {

// The sample collection, drawn once for the whole test program.
struct Seeded {
    TempDir dir;
    bool ok = false;
    std::string error;

    fs::path root() const { return dir / "root"; }
    fs::path db() const { return dir / "db.sqlite"; }

    Seeded()
    {
        fs::path log = dir / "seed.log";
        int status = ServerProcess::seed(root(), db(), 60, log, false);
        ok = status == 0;
        if (!ok) {
            std::ifstream in(log);
            error = "lumora-server seed failed (status " + std::to_string(status)
                + "): " + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
};

Seeded const& seeded()
{
    static Seeded const collection;
    return collection;
}

}

fs::path CatalogServer::binary() { return ServerProcess::binary(); }

CatalogServer::CatalogServer(std::optional<std::string> token) { start(token); }

CatalogServer::~CatalogServer() { stop(); }

void CatalogServer::start(std::optional<std::string> const& token)
{
    Seeded const& collection = seeded();
    if (!collection.ok) {
        m_error = collection.error;
        return;
    }
    std::error_code ec;
    fs::copy_file(collection.db(), m_dir / "db.sqlite", ec);
    if (ec) {
        m_error = "cannot copy the store: " + ec.message();
        return;
    }
    ServerProcess::Options options;
    options.root = collection.root();
    options.db = m_dir / "db.sqlite";
    options.access_log = m_dir / "access.log";
    if (token)
        options.token_file = m_dir.write("token", *token + "\n");
    if (auto server = ServerProcess::serve(options, m_error)) {
        m_server.emplace(std::move(*server));
        m_url = m_server->url();
    }
}

void CatalogServer::stop()
{
    if (m_server)
        m_server->stop();
}

std::vector<std::string> CatalogServer::access_log() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_dir / "access.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t CatalogServer::count(std::string_view start) const
{
    std::size_t n = 0;
    for (auto const& line : access_log())
        n += line.substr(line.find(' ') + 1).starts_with(start) ? 1 : 0; // after the client's address
    return n;
}

}
