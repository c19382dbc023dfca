// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lumora::engine {

class Scene;
using SceneBuilder = std::function<void(Scene&)>;

// Scenes by name. load() takes effect at the end of the current frame: the old scene's objects,
// components, routines and delayed calls are destroyed, then the new scene is built.
class SceneLoader {
public:
    void register_scene(std::string name, SceneBuilder builder) { m_builders[std::move(name)] = std::move(builder); }
    bool has(std::string const& name) const { return m_builders.contains(name); }
    void load(std::string name) { m_pending = std::move(name); }
    std::optional<std::string> const& pending() const { return m_pending; }

private:
    friend class Engine;
    std::map<std::string, SceneBuilder> m_builders;
    std::string m_active;
    std::optional<std::string> m_pending;
};

}
