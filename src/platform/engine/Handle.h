// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Verify.h"
#include "platform/engine/BlockPool.h"

#include <memory>
#include <type_traits>

namespace lumora::engine {

// Something a Handle can point at: it carries a token that dies with it (or when it is removed
// from the scene), so handles read as none afterwards.
class Tracked {
public:
    Tracked() = default;
    Tracked(Tracked const&) = delete;
    Tracked& operator=(Tracked const&) = delete;
    virtual ~Tracked() = default;

    std::weak_ptr<void> life_token() const { return m_life; }
    bool alive() const { return m_life != nullptr; }

protected:
    void end_life() { m_life.reset(); }

private:
    // Made from the block pool: a grid's cells make and drop one with every component.
    std::shared_ptr<void> m_life = std::allocate_shared<char>(BlockPoolAllocator<char> {}, 0);
};

// A reference to a scene object, a component or a widget that reads as none once its target is
// destroyed or removed. Every use checks it: get() returns nullptr then.
template<typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) { }
    Handle(T* target) : m_target(target)
    {
        if (target)
            m_token = target->life_token();
    }
    Handle(T& target) : Handle(&target) { }
    template<typename U>
    requires std::is_convertible_v<U*, T*> Handle(Handle<U> const& other) : m_target(other.get())
    {
        if (m_target)
            m_token = m_target->life_token();
    }

    T* get() const { return m_token.expired() ? nullptr : m_target; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const
    {
        T* target = get();
        LUMORA_VERIFY(target, "Handle used after its target was destroyed: check it (if (handle) ...) before using it");
        return target;
    }
    T& operator*() const { return *operator->(); }
    void reset() { *this = Handle {}; }

    bool operator==(Handle const& other) const { return get() == other.get(); }
    bool operator==(T const* other) const { return get() == other; }

private:
    T* m_target = nullptr;
    std::weak_ptr<void> m_token;
};

}
