// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

namespace lumora {

// The favourites: identifiers in the order they were liked, with a count of each identifier kept
// beside them, so whether a picture is a favourite is known without a search through the list.
// Every change goes through this class, which keeps the two in step; reading gives the list as it
// is (its order and repeats are what the favourites file holds).
class FavouriteList {
public:
    using value_type = std::int32_t;
    using const_iterator = std::vector<std::int32_t>::const_iterator;
    using iterator = const_iterator;

    FavouriteList() = default;
    FavouriteList(std::initializer_list<std::int32_t> ids) { assign(std::vector<std::int32_t>(ids)); }
    FavouriteList& operator=(std::initializer_list<std::int32_t> ids)
    {
        assign(std::vector<std::int32_t>(ids));
        return *this;
    }
    FavouriteList& operator=(std::vector<std::int32_t> ids)
    {
        assign(std::move(ids));
        return *this;
    }

    // Reading.
    std::vector<std::int32_t> const& ids() const { return m_ids; }
    operator std::vector<std::int32_t> const&() const { return m_ids; } // NOLINT: read wherever a list is
    const_iterator begin() const { return m_ids.begin(); }
    const_iterator end() const { return m_ids.end(); }
    std::size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    std::int32_t operator[](std::size_t i) const { return m_ids[i]; }
    // Whether the identifier is in the list at least once.
    bool contains(std::int32_t id) const { return m_counts.contains(id); }

    // Changing.
    void push_back(std::int32_t id)
    {
        m_ids.push_back(id);
        ++m_counts[id];
    }
    void append(std::span<std::int32_t const> ids)
    {
        m_ids.reserve(m_ids.size() + ids.size());
        for (std::int32_t id : ids)
            push_back(id);
    }
    // Removes the first occurrence; the others keep their order. Nothing when it is not there.
    void remove_first(std::int32_t id);
    void assign(std::vector<std::int32_t> ids);
    void clear()
    {
        m_ids.clear();
        m_counts.clear();
    }

    friend bool operator==(FavouriteList const& a, FavouriteList const& b) { return a.m_ids == b.m_ids; }
    friend bool operator==(FavouriteList const& a, std::vector<std::int32_t> const& b) { return a.m_ids == b; }

private:
    std::vector<std::int32_t> m_ids;
    std::unordered_map<std::int32_t, std::uint32_t> m_counts;
};

}
