// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

namespace lumora::engine {

class Scheduler;

// What a suspended routine waits for. The scheduler reads it each frame.
enum class WaitKind { Start, Seconds, NextFrame, EndOfFrame, Condition };

// A routine: a C++20 coroutine owned by a component. The Routine object owns the coroutine frame:
// destroying it destroys the frame (and every local in it, so a request it holds is aborted), and a
// destroyed routine never resumes. Waits are the small awaiters below; each only writes its wait
// into the promise, so nothing outside the frame points into it.
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::Start;
        double resume_at = 0;
        std::uint64_t suspended_in_frame = 0;
        std::function<bool()> condition;
        Scheduler* scheduler = nullptr;
        // Set when the routine ran out of memory: it ends there (its locals, a request among them,
        // go with it) and the rest of the app goes on. Any other escaping exception is a fault.
        bool out_of_memory = false;

        Routine get_return_object() { return Routine { std::coroutine_handle<promise_type>::from_promise(*this) }; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception()
        {
            try {
                throw;
            } catch (std::bad_alloc const&) {
                out_of_memory = true;
            } catch (...) {
                std::terminate();
            }
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : m_handle(handle) { }
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) { }
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(Routine const&) = delete;
    Routine& operator=(Routine const&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    promise_type& promise() const { return m_handle.promise(); }
    void resume() { m_handle.resume(); }
    void destroy()
    {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }

private:
    Handle m_handle;
};

// The scene clock as the awaiters see it.
double scheduler_time(Scheduler const&);
std::uint64_t scheduler_frame(Scheduler const&);

namespace wait_detail {
struct Base {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept { }
};
}

// Waits this many seconds of scene time.
struct WaitSeconds : wait_detail::Base {
    double seconds = 0;
    void await_suspend(Routine::Handle h) const noexcept
    {
        auto& p = h.promise();
        p.wait = WaitKind::Seconds;
        p.resume_at = scheduler_time(*p.scheduler) + seconds;
        p.suspended_in_frame = scheduler_frame(*p.scheduler);
    }
};

// Waits until the next frame.
struct WaitNextFrame : wait_detail::Base {
    void await_suspend(Routine::Handle h) const noexcept
    {
        auto& p = h.promise();
        p.wait = WaitKind::NextFrame;
        p.suspended_in_frame = scheduler_frame(*p.scheduler);
    }
};

// Waits until the end of the current frame (after layout and drawing).
struct WaitEndOfFrame : wait_detail::Base {
    void await_suspend(Routine::Handle h) const noexcept
    {
        auto& p = h.promise();
        p.wait = WaitKind::EndOfFrame;
        p.suspended_in_frame = scheduler_frame(*p.scheduler);
    }
};

// Waits until a condition holds; it is checked once a frame, from the next frame on.
// A condition that owns something (a closure holding a shared_ptr) must be made outside the
// co_await expression, in a function like wait_for: GCC 12 destroys such a closure twice when it is
// a temporary of the co_await expression itself.
struct WaitUntil : wait_detail::Base {
    std::function<bool()> condition;
    void await_suspend(Routine::Handle h) noexcept
    {
        auto& p = h.promise();
        p.wait = WaitKind::Condition;
        p.condition = std::move(condition);
        p.suspended_in_frame = scheduler_frame(*p.scheduler);
    }
};

inline WaitSeconds wait_seconds(double seconds) { return WaitSeconds { {}, seconds }; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitEndOfFrame end_of_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> condition) { return WaitUntil { {}, std::move(condition) }; }

// Waits until a request (anything with done()) has completed: a web request, for instance.
template<typename Request>
WaitUntil wait_for(std::shared_ptr<Request> const& request)
{
    return wait_until([r = request] { return r->done(); });
}

}
