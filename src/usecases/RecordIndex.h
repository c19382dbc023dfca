// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Resimler.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lumora {

// Finds a catalog record by its identifier in constant time: the first record with that
// identifier, as a search from the front would. The index is made with the catalog and made again
// whenever the list it was made from is no longer the same list (another length or storage), so a
// catalog filled by any path is never looked up through a stale index.
class RecordIndex {
public:
    void rebuild(std::vector<Resimler> const& records)
    {
        m_positions.clear();
        m_positions.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            m_positions.try_emplace(records[i].ID, i);
        m_size = records.size();
        m_data = records.data();
    }

    Resimler* find(std::vector<Resimler>& records, std::int32_t id)
    {
        if (records.size() != m_size || records.data() != m_data)
            rebuild(records);
        auto found = m_positions.find(id);
        if (found == m_positions.end())
            return nullptr;
        Resimler& record = records[found->second];
        // A record changed in place since: the slow way keeps the answer right.
        if (record.ID != id) {
            rebuild(records);
            found = m_positions.find(id);
            return found == m_positions.end() ? nullptr : &records[found->second];
        }
        return &record;
    }

private:
    std::unordered_map<std::int32_t, std::size_t> m_positions;
    std::size_t m_size = 0;
    Resimler const* m_data = nullptr;
};

}
