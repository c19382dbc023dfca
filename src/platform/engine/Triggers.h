// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"

#include <cstdint>
#include <vector>

namespace lumora::engine {

class HitArea;
class Object;
class TriggerArea;

// Overlap bookkeeping of one scene. At each fixed step the queued reports are delivered first, in
// the order of the calls that caused them (showing a zone, hiding either side, moving an object),
// then the overlap test reports pairs that began or stopped overlapping since the last test.
//
// The test looks only at the hit areas the last layout pass placed (the others lie outside every
// viewport, so they overlap nothing), taken in the order the hit areas were registered, so a step
// costs what is on screen and reports in the same order as a test of every pair would.
class Triggers {
public:
    void add(TriggerArea&);
    void add(HitArea&);
    void remove(TriggerArea&);
    void remove(HitArea&);

    // An object went inactive (hidden, destroyed, moved away): its overlapping pairs are reported
    // as exits.
    void subtree_leaving(Object& top);
    // A trigger area became active: every hit area already inside it enters.
    void area_shown(TriggerArea&, std::vector<Handle<HitArea>> const& placed_hits);

    void fixed_step(std::vector<Handle<HitArea>> const& placed_hits);

    // Whether the hit area is inside a trigger area, as last reported.
    bool inside_any(HitArea const& hit) const;

private:
    struct Pair {
        Handle<TriggerArea> area;
        Handle<HitArea> hit;
        TriggerArea const* area_key = nullptr;
        HitArea const* hit_key = nullptr;
    };
    struct Report {
        Handle<TriggerArea> area;
        Handle<HitArea> hit;
        bool enter = true;
    };

    bool overlapping(TriggerArea const*, HitArea const*) const;
    void erase_pair(TriggerArea const*, HitArea const*);
    static bool overlaps_now(TriggerArea&, HitArea&);
    void deliver(Report const&);
    // The placed hit areas that are registered, in the order they were.
    std::vector<HitArea*> const& candidates(std::vector<Handle<HitArea>> const& placed_hits);

    std::vector<Handle<TriggerArea>> m_areas;
    std::uint64_t m_next_serial = 1;
    std::vector<HitArea*> m_candidates;
    std::vector<Report> m_found;
    std::vector<Pair> m_pairs;
    std::vector<Report> m_queue;
};

}
