// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::engine {

class Component;

// The routines and delayed calls of one scene. A routine record owns its coroutine frame; stopping
// it destroys the frame at once, unless the routine itself is the one running, in which case the
// frame goes as soon as it suspends. Either way it never resumes.
class Scheduler {
public:
    Scheduler() = default;
    Scheduler(Scheduler const&) = delete;
    Scheduler& operator=(Scheduler const&) = delete;
    ~Scheduler();

    // Destroys every routine (newest first) and drops every delayed call.
    void clear();

    double time() const { return m_time; }
    std::uint64_t frame() const { return m_frame; }
    void set_clock(double time, std::uint64_t frame)
    {
        m_time = time;
        m_frame = frame;
    }

    void start(Component& owner, std::string_view kind, Routine routine);
    void stop(Component const& owner, std::string_view kind);
    void stop_all(Component const& owner);
    bool running(Component const& owner, std::string_view kind) const;

    void call_later(Component& owner, std::string_view name, double seconds, std::function<void()> operation);
    void cancel_call(Component const& owner, std::string_view name);
    void drop_calls(Component const& owner);
    bool call_pending(Component const& owner, std::string_view name) const;

    // Frame steps: due delayed calls, then routines waiting for time, a frame or a condition; and,
    // at the end of the frame, those waiting for it.
    void run_due();
    void run_end_of_frame();

    // When something next needs a frame: the scene time of the earliest delayed call or routine
    // waiting for time (infinity when there is none); `every_frame` is set when a routine waits
    // for the next frame, the end of one or a condition (checked once a frame).
    double next_due(bool& every_frame) const;

private:
    struct Record {
        Component const* owner = nullptr;
        Handle<Component const> owner_handle;
        std::string kind;
        Routine routine;
        bool stopped = false;
        bool running = false;
    };
    struct Call {
        Component const* owner = nullptr;
        Handle<Component const> owner_handle;
        std::string name;
        double due = 0;
        std::uint64_t order = 0;
        std::function<void()> operation;
        bool cancelled = false;
    };

    void resume(Record&);
    void end(Record&);
    void sweep();
    bool is_due(Record const&) const;

    double m_time = 0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_call_order = 0;
    std::vector<std::unique_ptr<Record>> m_routines;
    std::vector<std::unique_ptr<Call>> m_calls;
    int m_depth = 0;
};

}
