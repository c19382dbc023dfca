// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/core/Log.h"
#include "platform/engine/Component.h"

#include <algorithm>

namespace lumora::engine {

// Advances coroutines and fires delayed callbacks against a time and frame number that set_clock()
// supplies, so the clock has to be set before run_due(). start() runs a routine to its first
// suspension; after that run_due() and run_end_of_frame() read the wait state in its promise to
// decide whether to resume it. Stopped routines and cancelled calls stay in the lists, marked,
// until sweep() erases them. That happens only with m_depth back at 0, because the passes keep
// references and raw pointers to entries while routines and callbacks run.
double scheduler_time(Scheduler const& s) { return s.time(); }
std::uint64_t scheduler_frame(Scheduler const& s) { return s.frame(); }

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear()
{
    m_calls.clear();
    // Frames are destroyed newest first, so a routine's locals go before the ones it depended on.
    while (!m_routines.empty()) {
        m_routines.back()->routine.destroy();
        m_routines.pop_back();
    }
}

void Scheduler::start(Component& owner, std::string_view kind, Routine routine)
{
    if (!routine.valid())
        return;
    auto record = std::make_unique<Record>();
    record->owner = &owner;
    record->owner_handle = Handle<Component const>(&owner);
    record->kind = std::string(kind);
    record->routine = std::move(routine);
    record->routine.promise().scheduler = this;
    // Recorded before the first resume, so stop() or running() called from inside the routine
    // finds it. The record sits on the heap, so the reference stays valid when the vector grows.
    Record& ref = *record;
    m_routines.push_back(std::move(record));
    // Starting runs the routine to its first wait.
    resume(ref);
}

void Scheduler::end(Record& record)
{
    record.stopped = true;
    // A running routine cannot have its frame destroyed under it, so it is only marked here;
    // resume() destroys the frame once control comes back.
    if (!record.running)
        record.routine.destroy();
}

void Scheduler::stop(Component const& owner, std::string_view kind)
{
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        Record& r = *m_routines[i];
        if (r.owner == &owner && !r.stopped && r.kind == kind)
            end(r);
    }
    if (m_depth == 0)
        sweep();
}

void Scheduler::stop_all(Component const& owner)
{
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        Record& r = *m_routines[i];
        if (r.owner == &owner && !r.stopped)
            end(r);
    }
    if (m_depth == 0)
        sweep();
}

bool Scheduler::running(Component const& owner, std::string_view kind) const
{
    return std::any_of(m_routines.begin(), m_routines.end(),
                       [&](auto const& r) { return r->owner == &owner && !r->stopped && r->kind == kind; });
}

void Scheduler::resume(Record& record)
{
    if (record.stopped || record.running || record.routine.done())
        return;
    record.running = true;
    // Counts nested resumes, so a routine that starts another does not have its own record swept
    // by the inner call.
    ++m_depth;
    record.routine.resume();
    --m_depth;
    record.running = false;
    if (record.routine.valid() && record.routine.done() && record.routine.promise().out_of_memory)
        log_line("Routine " + record.kind + " ended: out of memory");
    if (record.stopped || record.routine.done()) {
        record.stopped = true;
        record.routine.destroy();
    }
    if (m_depth == 0)
        sweep();
}

void Scheduler::sweep()
{
    std::erase_if(m_routines, [](auto const& r) { return r->stopped && !r->running; });
    std::erase_if(m_calls, [](auto const& c) { return c->cancelled; });
}

bool Scheduler::is_due(Record const& r) const
{
    // The stopped test has to come before the promise is read: the promise lives in the frame,
    // which end() may already have destroyed.
    if (r.stopped || r.running || !r.owner_handle)
        return false;
    auto const& p = r.routine.promise();
    switch (p.wait) {
    case WaitKind::Start: return false;
    // The tolerance absorbs rounding: 0.1 added ten times gives 0.9999999999999999, which still
    // counts as having reached 1.0.
    case WaitKind::Seconds: return m_time + 1e-9 >= p.resume_at;
    // A routine suspended in frame 7 resumes in frame 8 at the earliest, even if run_due() is
    // called twice in frame 7.
    case WaitKind::NextFrame: return m_frame > p.suspended_in_frame;
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Condition: return m_frame > p.suspended_in_frame && p.condition && p.condition();
    }
    return false;
}

void Scheduler::call_later(Component& owner, std::string_view name, double seconds, std::function<void()> operation)
{
    auto call = std::make_unique<Call>();
    call->owner = &owner;
    call->owner_handle = Handle<Component const>(&owner);
    call->name = std::string(name);
    // A negative delay counts as zero: the call is due at the current time but still waits for a
    // run_due() pass. The order number separates calls with equal due times.
    call->due = m_time + std::max(0.0, seconds);
    call->order = ++m_call_order;
    call->operation = std::move(operation);
    m_calls.push_back(std::move(call));
}

void Scheduler::cancel_call(Component const& owner, std::string_view name)
{
    for (auto& c : m_calls) {
        if (c->owner == &owner && c->name == name)
            c->cancelled = true;
    }
}

void Scheduler::drop_calls(Component const& owner)
{
    for (auto& c : m_calls) {
        if (c->owner == &owner)
            c->cancelled = true;
    }
}

bool Scheduler::call_pending(Component const& owner, std::string_view name) const
{
    return std::any_of(m_calls.begin(), m_calls.end(),
                       [&](auto const& c) { return !c->cancelled && c->owner == &owner && c->name == name; });
}

void Scheduler::run_due()
{
    ++m_depth;
    // Delayed calls that are due, earliest first; calls scheduled meanwhile wait for a later frame.
    std::vector<Call*> due;
    for (auto& c : m_calls) {
        if (!c->cancelled && c->due <= m_time + 1e-9)
            due.push_back(c.get());
    }
    std::stable_sort(due.begin(), due.end(),
                     [](Call* a, Call* b) { return a->due != b->due ? a->due < b->due : a->order < b->order; });
    for (Call* c : due) {
        if (c->cancelled || !c->owner_handle)
            continue;
        // Marked before the operation runs, so the call no longer counts as pending inside it and
        // a nested run_due() does not run it again.
        c->cancelled = true;
        auto operation = std::move(c->operation);
        operation();
    }

    // Routines, in the order they were started; routines started during this pass wait for the
    // next frame (they already ran to their first wait).
    std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        Record& r = *m_routines[i];
        if (is_due(r))
            resume(r);
    }
    --m_depth;
    if (m_depth == 0)
        sweep();
}

double Scheduler::next_due(bool& every_frame) const
{
    // With a call due at 5 and a routine waiting until 3.5, the result is 3.5. A routine waiting
    // on a condition adds no time and only sets every_frame.
    double earliest = std::numeric_limits<double>::infinity();
    every_frame = false;
    for (auto const& c : m_calls) {
        if (!c->cancelled && c->owner_handle)
            earliest = std::min(earliest, c->due);
    }
    for (auto const& r : m_routines) {
        if (r->stopped || !r->owner_handle || r->routine.done())
            continue;
        auto const& p = r->routine.promise();
        if (p.wait == WaitKind::Seconds)
            earliest = std::min(earliest, p.resume_at);
        else if (p.wait != WaitKind::Start)
            every_frame = true;
    }
    return earliest;
}

void Scheduler::run_end_of_frame()
{
    ++m_depth;
    // Every routine waiting for the end of the frame when this pass begins resumes once.
    std::vector<Record*> waiting;
    for (auto& r : m_routines) {
        if (!r->stopped && !r->running && r->owner_handle && r->routine.promise().wait == WaitKind::EndOfFrame)
            waiting.push_back(r.get());
    }
    // Working from the collected list keeps a routine that waits for the end of the frame again
    // from resuming twice in this pass. resume() skips one that an earlier routine in the list has
    // stopped.
    for (Record* r : waiting)
        resume(*r);
    --m_depth;
    if (m_depth == 0)
        sweep();
}

}
