// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/CatalogSource.h"

#include "platform/net/Address.h"
#include "protocol/PicturePaths.h"
#include "usecases/CacheUse.h"

#include "platform/core/Log.h"
#include "platform/store/DiskCache.h"
#include "protocol/CatalogRecords.h"

namespace lumora {

// Asks the server for a catalog, by way of the changes since the kept copy where that copy has a
// tag, and judges what comes back. CatalogFetch holds the request and the reply: take() either
// completes the reply or starts a second request for the whole catalog. When the reply carries
// changes, bring_up_to_date() must merge them into the kept text before keep() stores the result
// under its new tag. fetch_whole_catalog() runs that sequence for callers that can wait, and
// problem_of() turns a failed reading into a CatalogError.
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

namespace {

// The first character that is not white space: "[" for a whole catalog, "{" for changes.
char first_sign(std::string const& text)
{
    auto at = text.find_first_not_of(" \t\r\n");
    // The zero character matches neither sign, so a blank reply to the changes request leads to
    // asking for the whole catalog.
    return at == std::string::npos ? '\0' : text[at];
}

// The reading is judged before the request's error: a kept copy that reads well is no problem,
// even though the error beside it says that the server failed.
std::optional<CatalogError> problem_of(net::WebError error, std::string const& error_text,
                                       protocol::CatalogReader::Reading const& reading)
{
    using Outcome = protocol::CatalogReader::Outcome;
    if (reading.outcome != Outcome::Read) {
        // The request's error goes first here, since a failed request often has no catalog text
        // and would otherwise be reported as bad JSON.
        if (error != net::WebError::None)
            return CatalogError { CatalogError::Kind::Unreachable, error_text };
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

}

CatalogFetch::CatalogFetch(net::WebClient& web, std::string_view server, std::string_view collection,
                           protocol::Layout layout)
    : m_web(web)
    , m_collection(collection)
    , m_layout(layout)
    , m_address(catalog_address(server, collection, layout))
{
    store::DiskCache* cache = m_web.cache();
    auto kept = cache ? cache->find(m_address) : std::nullopt;
    // Changes can only be asked for since a known tag, so a copy without one is treated like no
    // copy, as is a client without a cache.
    if (!kept || kept->etag.empty()) {
        m_request = fetch_catalog(m_web, m_address);
        return;
    }
    m_kept_tag = kept->etag;
    // The kept text goes into the reply at once: it is what stands in when the server fails and
    // what the changes are applied to.
    m_reply.text = std::move(kept->bytes);
    m_asking_changes = true;
    // The query serves only for asking. The catalog is looked up and stored under the plain
    // address, so the next launch finds it there.
    m_request = m_web.get_text(m_address + "?" + protocol::catalog_changes_query(m_kept_tag));
}

// Call it once for each finished request. The changes flag is cleared before the reply is judged,
// so a second request is taken as a whole catalog and take() returns false at most once in a row.
bool CatalogFetch::take()
{
    net::WebRequest& r = *m_request;
    // A failed whole request also counts as a finished reply; its error is carried along for
    // catalog_problem() to judge.
    if (!m_asking_changes) {
        // Moved, not copied: the whole catalog is the reply and the request is done with it.
        m_reply.text = r.take_text();
        m_reply.changes.reset();
        m_reply.error = r.error();
        m_reply.error_text = r.error_text();
        m_reply.from_cache = r.from_cache();
        m_reply.kept_copy_stands_in = r.kept_copy_stands_in();
        return true;
    }
    m_asking_changes = false;
    // No status at all or a 503 keeps the copy in use. A 404, or a 200 whose body broke off, goes
    // on to the request for the whole catalog.
    if ((r.network_error() && r.status() == 0) || r.status() >= 500) {
        // As for the whole catalog: the kept copy stands in while the server cannot answer. A
        // reply that broke off once begun is asked for whole instead (below).
        log_line("Catalog " + m_address + ": the changes could not be asked for (" + r.error_text()
                 + "); the kept copy stands in");
        m_reply.error = r.error();
        m_reply.error_text = r.error_text();
        m_reply.from_cache = true;
        m_reply.kept_copy_stands_in = true;
        return true;
    }
    if (r.status() == 200 && r.body_complete() && first_sign(r.text()) == '{') {
        auto changes = protocol::read_catalog_changes(r.text(), m_collection, m_layout);
        if (changes) {
            // The reply's text is still the old kept copy here; it is not current until
            // bring_up_to_date() has run.
            m_reply.changes = std::move(*changes);
            return true;
        }
        ask_for_whole_catalog("the changes are " + protocol::describe(changes.error()));
        return false;
    }
    if (r.status() == 200 && r.body_complete() && first_sign(r.text()) == '[') {
        // The server sent the whole catalog in their place: it is the reply, kept as the plain one.
        if (store::DiskCache* cache = m_web.cache())
            cache->store(m_address, r.text(), r.etag());
        // This overwrites the kept copy, and with changes left unset the caller reads the text as
        // it is.
        m_reply.text = r.text();
        return true;
    }
    ask_for_whole_catalog(r.error_text().empty() ? "the changes reply is cut short or of no known kind"
                                                 : r.error_text());
    return false;
}

// Clears the reply, so neither the old text nor its changes can mix with the next answer. It also
// replaces m_request, so a reference to the earlier request must not be used after this call.
void CatalogFetch::ask_for_whole_catalog(std::string const& why)
{
    log_line("Catalog " + m_address + ": " + why + "; asking for the whole catalog");
    m_asking_changes = false;
    m_reply = {};
    m_request = fetch_catalog(m_web, m_address);
}

// Expects the text after the merge, because it is stored under the tag of the new catalog. Stored
// under that tag, the old text would make the next launch ask for changes from the wrong starting
// point.
void CatalogFetch::keep(std::string const& whole_text)
{
    if (!m_reply.changes)
        return;
    if (store::DiskCache* cache = m_web.cache())
        cache->store(m_address, whole_text, m_reply.changes->tag);
}

Result<Ok, protocol::ChangesError> bring_up_to_date(std::string& text, std::vector<Resimler>& records,
                                                    protocol::CatalogChanges const& changes,
                                                    protocol::CatalogReader& reader)
{
    auto const reading = reader.read(text, records);
    // Stricter than an ordinary reading: even one skipped element refuses the kept copy, since the
    // changes would be applied to an incomplete list.
    if (reading.outcome != protocol::CatalogReader::Outcome::Read || reading.stopped || !reading.skipped.empty()) {
        protocol::ChangesError error;
        error.kind = protocol::ChangesError::Kind::KeptCopyNotWhole;
        return error;
    }
    auto merged = protocol::apply_catalog_changes(std::move(records), changes);
    if (!merged) {
        // The records were moved into the merge, so they are cleared to leave a plain empty list;
        // the text is still the old one.
        records.clear();
        return merged.error();
    }
    records = std::move(*merged);
    // Written from the merged records, so that text and records describe the same catalog and the
    // text is ready for keep().
    text = protocol::write_catalog(records);
    return Ok {};
}

std::optional<CatalogError> catalog_problem(CatalogReply const& reply, protocol::CatalogReader::Reading const& reading)
{
    return problem_of(reply.error, reply.error_text, reading);
}

Result<std::vector<Resimler>, CatalogError> fetch_whole_catalog(
    net::WebClient& web, std::string_view server, std::string_view collection, protocol::Layout layout,
    std::function<void(net::WebRequestRef const&)> const& wait)
{
    CatalogFetch fetch(web, server, collection, layout);
    protocol::CatalogReader reader;
    // With a wait that returns once the request is done, this goes round at most twice: a refused
    // or unmergeable changes reply leads to a whole request, whose reply has no changes and ends
    // the loop either way.
    for (;;) {
        wait(fetch.request());
        if (!fetch.take())
            continue;
        CatalogReply& reply = fetch.reply();
        std::vector<Resimler> records;
        if (reply.changes) {
            auto brought = bring_up_to_date(reply.text, records, *reply.changes, reader);
            if (!brought) {
                fetch.ask_for_whole_catalog(protocol::describe(brought.error()));
                continue;
            }
            fetch.keep(reply.text);
            return records;
        }
        auto const reading = reader.read(reply.text, records);
        if (auto problem = catalog_problem(reply, reading))
            return *problem;
        return records;
    }
}

std::string describe(CatalogError const& error)
{
    switch (error.kind) {
    case CatalogError::Kind::Unreachable: return error.cause;
    case CatalogError::Kind::NotJson: return "not JSON (" + error.cause + ")";
    case CatalogError::Kind::NotArray: return "not a JSON array";
    // The cause is already the full message for this kind, so it falls to the return below.
    case CatalogError::Kind::CutShort: break;
    }
    return error.cause;
}

}
