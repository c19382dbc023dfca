// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Triggers.h"

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TriggerArea.h"

#include <algorithm>

namespace lumora::engine {

// Tracks which trigger areas and hit areas currently overlap and turns each change into an enter
// or exit call on the area's components. Areas are held in a list of handles, while a hit area
// only gets a serial number and is looked up among the placed hits passed in. Removal, hiding and
// showing update the pair list at once but only queue their reports. fixed_step delivers that
// queue, then compares the pair list with the present rectangles and delivers the differences,
// exits before enters.
void TriggerArea::on_load() { scene().triggers().add(*this); }
void TriggerArea::on_destroy() { scene().triggers().remove(*this); }
// Before the scene is built nothing is reported here; the overlap test in fixed_step picks such
// pairs up later.
void TriggerArea::on_shown()
{
    if (scene().built())
        scene().triggers().area_shown(*this, scene().placed_hits());
}
void HitArea::on_load() { scene().triggers().add(*this); }
void HitArea::on_destroy() { scene().triggers().remove(*this); }

void Triggers::add(TriggerArea& area) { m_areas.emplace_back(&area); }
// Serials start at 1, so 0 can mean "not registered". A hit area that is removed and added again
// gets a new, higher number and sorts last.
void Triggers::add(HitArea& hit) { hit.m_serial = m_next_serial++; }

std::vector<HitArea*> const& Triggers::candidates(std::vector<Handle<HitArea>> const& placed_hits)
{
    m_candidates.clear();
    for (auto const& h : placed_hits) {
        if (HitArea* hit = h.get(); hit && hit->m_serial != 0)
            m_candidates.push_back(hit);
    }
    // The serial order makes the reports independent of the order in which layout placed the hits.
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](HitArea const* a, HitArea const* b) { return a->m_serial < b->m_serial; });
    return m_candidates;
}

void Triggers::remove(TriggerArea& area)
{
    // The exits are queued before the pairs are erased, since the pairs hold the handles the
    // reports need. Matching goes by raw address, which works whether or not the handle still
    // resolves.
    for (auto const& p : m_pairs) {
        if (p.area_key == &area)
            m_queue.push_back({ p.area, p.hit, false });
    }
    std::erase_if(m_pairs, [&](Pair const& p) { return p.area_key == &area; });
}

void Triggers::remove(HitArea& hit)
{
    // With serial 0, candidates() skips this hit area even if a handle in placed_hits still leads
    // to it.
    hit.m_serial = 0;
    for (auto const& p : m_pairs) {
        if (p.hit_key == &hit)
            m_queue.push_back({ p.area, p.hit, false });
    }
    std::erase_if(m_pairs, [&](Pair const& p) { return p.hit_key == &hit; });
}

bool Triggers::inside_any(HitArea const& hit) const
{
    return std::any_of(m_pairs.begin(), m_pairs.end(), [&](Pair const& p) { return p.hit_key == &hit; });
}

bool Triggers::overlapping(TriggerArea const* area, HitArea const* hit) const
{
    return std::any_of(m_pairs.begin(), m_pairs.end(),
                       [&](Pair const& p) { return p.area_key == area && p.hit_key == hit; });
}

void Triggers::erase_pair(TriggerArea const* area, HitArea const* hit)
{
    std::erase_if(m_pairs, [&](Pair const& p) { return p.area_key == area && p.hit_key == hit; });
}

bool Triggers::overlaps_now(TriggerArea& area, HitArea& hit)
{
    return area.active() && hit.active() && area.object().visible_rect().overlaps(hit.object().visible_rect());
}

void Triggers::subtree_leaving(Object& top)
{
    // Matches are collected first because erase_pair changes m_pairs, which would invalidate the
    // loop over it.
    std::vector<Pair> leaving;
    // An object without children (a grid cell, mostly) holds nothing below it: no walk up the tree.
    bool const alone = top.child_count() == 0;
    auto inside = [&](Object& o) { return &o == &top || (!alone && o.is_descendant_of(top)); };
    for (auto const& p : m_pairs) {
        // Either handle may have gone empty; the pair is then judged by its other side alone.
        auto* a = p.area.get();
        auto* h = p.hit.get();
        bool area_inside = a && inside(a->object());
        bool hit_inside = h && inside(h->object());
        if (area_inside || hit_inside)
            leaving.push_back(p);
    }
    for (auto const& p : leaving) {
        m_queue.push_back({ p.area, p.hit, false });
        erase_pair(p.area_key, p.hit_key);
    }
}

void Triggers::area_shown(TriggerArea& area, std::vector<Handle<HitArea>> const& placed_hits)
{
    for (HitArea* hit : candidates(placed_hits)) {
        // A pair already in the list has had its enter queued or delivered, so showing an area
        // twice does not report it twice.
        if (!overlapping(&area, hit) && overlaps_now(area, *hit)) {
            m_pairs.push_back({ &area, hit, &area, hit });
            m_queue.push_back({ &area, hit, true });
        }
    }
}

void Triggers::deliver(Report const& report)
{
    // The report may have waited in the queue, so both sides are looked up again, and it is
    // dropped if either is gone.
    TriggerArea* area = report.area.get();
    HitArea* hit = report.hit.get();
    if (!area || !hit)
        return;
    Object& other = hit->object();
    // A handler may destroy the other object; the handle lets the loop notice that and skip the
    // remaining components.
    Handle<Object> other_handle(other);
    for (Component* c : area->object().components()) {
        Handle<Component> handle(c);
        if (!handle || !other_handle)
            continue;
        if (report.enter)
            c->on_trigger_enter(other);
        else
            c->on_trigger_exit(other);
    }
}

void Triggers::fixed_step(std::vector<Handle<HitArea>> const& placed_hits)
{
    // Reports queued since the last step first, in the order they arose.
    auto queue = std::move(m_queue);
    // A moved-from vector has no guaranteed content, so it is cleared. Whatever the handlers queue
    // during delivery lands here and waits for the next step.
    m_queue.clear();
    for (auto const& report : queue)
        deliver(report);

    // Removed areas read as none from their removal on; they go in one sweep here rather than one
    // scan per removal (a grid can hand back thousands of cells at once).
    std::erase_if(m_areas, [](auto const& h) { return !h; });

    std::vector<Report>& found = m_found;
    found.clear();
    for (auto const& p : m_pairs) {
        TriggerArea* a = p.area.get();
        HitArea* h = p.hit.get();
        if (!a || !h || !overlaps_now(*a, *h))
            found.push_back({ p.area, p.hit, false });
    }
    // A vanished side gives a null pointer here while the pair's key keeps the old address, so
    // erase_pair misses that pair. The sweep below removes it, before a new object at the same
    // address could match the stale key.
    for (auto const& r : found)
        erase_pair(r.area.get(), r.hit.get());
    std::erase_if(m_pairs, [](Pair const& p) { return !p.area || !p.hit; });
    auto const& hits = candidates(placed_hits);
    for (auto const& a : m_areas) {
        for (HitArea* h : hits) {
            // Dereferencing the area is sound because empty handles were swept above and no
            // handler has run since.
            if (!overlapping(a.get(), h) && overlaps_now(*a, *h)) {
                m_pairs.push_back({ a, h, a.get(), h });
                found.push_back({ a, h, true });
            }
        }
    }
    // Delivering can start another step's worth of changes (a handler moving objects), so the
    // reports are taken out of the reused list first.
    auto reports = std::move(m_found);
    m_found.clear();
    for (auto const& report : reports)
        deliver(report);
    // Hands the grown buffer back so later steps need not allocate again, unless m_found has
    // gained one at least as large meanwhile.
    if (m_found.capacity() < reports.capacity()) {
        reports.clear();
        m_found = std::move(reports);
    }
}

}
