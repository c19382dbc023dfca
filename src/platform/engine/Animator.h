// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <map>
#include <string>

namespace lumora::engine {

// Named states, each with a length in seconds and an optional function that poses the scene at a
// progress from 0 to 1. play() enters a state from its beginning; when a state's time has run out
// it is posed at 1 and the state-end hook gets its name. The animator is advanced once a frame.
class Animator final : public Component {
public:
    std::string_view class_name() const override { return "Animator"; }
    // The engine advances every active animator once a frame.
    static constexpr bool advanced_by_engine = true;

    using Pose = std::function<void(float progress)>;

    void add_state(std::string name, double length, Pose pose = {});
    void play(std::string const& name);
    std::string const& state() const { return m_state; }
    bool playing() const { return !m_state.empty() && !m_ended; }

    void on_state_end(std::function<void(std::string const&)> hook) { m_state_end = std::move(hook); }

    void advance(double now);

private:
    struct State {
        double length = 0;
        Pose pose;
    };
    std::map<std::string, State> m_states;
    std::string m_state;
    double m_started = 0;
    double m_now = 0;
    bool m_ended = true;
    std::function<void(std::string const&)> m_state_end;
};

}
