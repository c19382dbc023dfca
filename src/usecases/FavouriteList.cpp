// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/FavouriteList.h"

#include <algorithm>

namespace lumora {

// Keeps the ordered list and the counts in step when an identifier is removed or the list
// replaced: from 5, 7, 5, removing 5 leaves 7, 5 and a count of one.
void FavouriteList::remove_first(std::int32_t id)
{
    auto counted = m_counts.find(id);
    if (counted == m_counts.end())
        return;
    m_ids.erase(std::find(m_ids.begin(), m_ids.end(), id));
    // contains() only looks for the key, so a count of zero must not stay.
    if (--counted->second == 0)
        m_counts.erase(counted);
}

void FavouriteList::assign(std::vector<std::int32_t> ids)
{
    m_ids = std::move(ids);
    m_counts.clear();
    m_counts.reserve(m_ids.size());
    for (std::int32_t id : m_ids)
        ++m_counts[id];
}

}
