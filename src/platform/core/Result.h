// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Verify.h"
#include <type_traits>
#include <utility>
#include <variant>

namespace lumora {

// The value of a Result that carries nothing but success.
struct Ok { };

// The outcome of an operation at an edge (I/O, parsing, server input): a value or an error.
// Errors are values here, never exceptions across the frame loop.
template<typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) { }
    // An error given by what its type is made from (an error's kind), so `return Error::Kind;`
    // reads as it does for a plain enum.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload): false positive, the constraint rules out Result.
    template<typename G>
    requires(
        !std::is_same_v<
            std::remove_cvref_t<G>,
            E> && !std::is_same_v<std::remove_cvref_t<G>, T> && std::is_constructible_v<E, G> && !std::is_constructible_v<T, G>)
        Result(G&& error)
        : m_state(std::in_place_index<1>, E(std::forward<G>(error)))
    {
    }
    // NOLINTEND(bugprone-forwarding-reference-overload)

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        LUMORA_VERIFY(ok(), "Result::value() on an error: check ok() first");
        return std::get<0>(m_state);
    }
    T const& value() const
    {
        LUMORA_VERIFY(ok(), "Result::value() on an error: check ok() first");
        return std::get<0>(m_state);
    }
    T& operator*() { return value(); }
    T const& operator*() const { return value(); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }

    E const& error() const
    {
        LUMORA_VERIFY(!ok(), "Result::error() on a value: check ok() first");
        return std::get<1>(m_state);
    }

private:
    std::variant<T, E> m_state;
};

}
