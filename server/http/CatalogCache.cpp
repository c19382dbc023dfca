#include "server/http/CatalogCache.h"

#include "server/http/CatalogFile.h"

#include <cstdio>

namespace lumora::server {

namespace {

// FNV-1a over the body: the tag changes with the content even when a store is made anew and
// its counters start again.
std::uint64_t fingerprint(std::string const& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

}

namespace {

constexpr auto k_trust = std::chrono::seconds(1);

}

std::optional<Catalog> CatalogCache::fresh(std::string_view table_name)
{
    auto const now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    for (auto const& [key, entry] : m_entries) {
        if (entry.set.table_name() == table_name) {
            if (now - entry.checked < k_trust) {
                return entry.catalog;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void CatalogCache::expire()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    for (auto& [key, entry] : m_entries) {
        entry.checked = {};
    }
}

void CatalogCache::refresh()
{
    std::vector<PictureSet> sets;
    {
        std::lock_guard lock(m_mutex);
        for (auto const& [key, entry] : m_entries) {
            sets.push_back(entry.set);
        }
    }
    for (auto const& set : sets) {
        get(set);
    }
}

Result<Catalog, StoreError> CatalogCache::get(PictureSet const& set)
{
    auto checked = std::chrono::steady_clock::now();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }
    auto version = m_store.version(set);
    if (!version) {
        return version.error();
    }
    std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        checked = {};
    }
    if (auto found = m_entries.find(set.key); found != m_entries.end() && found->second.version == *version) {
        found->second.checked = std::max(found->second.checked, checked);
        return found->second.catalog;
    }
    auto snapshot = m_store.snapshot(set);
    if (!snapshot) {
        return snapshot.error();
    }
    auto body = std::make_shared<std::string const>(write_catalog(set, snapshot->pictures));
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"c%llx-%016llx\"", static_cast<unsigned long long>(snapshot->version.counter),
                  static_cast<unsigned long long>(fingerprint(*body)));
    Catalog catalog { std::move(body), tag, static_cast<std::time_t>(snapshot->version.changed_at) };
    m_entries[set.key] = Entry { set, snapshot->version, catalog, checked };
    return catalog;
}

}
