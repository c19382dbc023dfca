// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Triggers.h"
#include "platform/engine/Tweens.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::engine {

class Engine;

// One loaded scene: its objects (under an unnamed root that covers the screen), its routines and
// delayed calls, its trigger bookkeeping and tweens. Loading another scene destroys all of it.
//
// Lifecycle order: the builder adds objects and components; finish_build() gives every component
// on an active object its load step (in the order they were added) and its shown step; the first
// frame then gives each its start step. Components added later load at once (when their object is
// active) and start in the next frame. Objects and components removed during a frame are dead at
// once (handles read as none) and freed at the end of the frame.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(Scene const&) = delete;
    Scene& operator=(Scene const&) = delete;

    std::string const& name() const { return m_name; }
    Engine& engine() const { return *m_engine; }
    Object& root() { return *m_root; }
    Object const& root() const { return *m_root; }
    Scheduler& scheduler() { return m_scheduler; }
    Triggers& triggers() { return m_triggers; }
    Tweens& tweens() { return m_tweens; }
    bool built() const { return m_built; }
    double time() const { return m_scheduler.time(); }

    // Objects whose path matches: "B" (any object named B), "A/B" (B anywhere below an A), "B[k]"
    // (the k-th match, from 0, in tree order). Only active objects count.
    std::vector<Object*> find_active(std::string_view path) const;
    // The first object of that name anywhere, active or not.
    Object* find_any(std::string_view name) const;
    // Every object in tree order (pre-order), the root excluded.
    std::vector<Object*> objects() const;

    // Brings the layout up to date now.
    void update_layout();
    // Which layout pass placed an object last; the next pass's number.
    std::uint64_t layout_stamp() const { return m_layout_stamp; }
    std::uint64_t next_layout_stamp() { return ++m_layout_stamp; }
    // The hit areas the last layout pass placed: every one that can overlap anything.
    std::vector<Handle<HitArea>> const& placed_hits() const { return m_placed_hits; }

    // The active components of a kind (component_kind bits) in tree order, as of the last change
    // of the tree; entries read as none once removed.
    std::vector<Handle<Component>> const& components_of_kind(unsigned kind);

    // Components that get their start step in the next frame.
    bool starts_pending() const { return !m_to_start.empty(); }
    // Gives a loaded, active component its start step now instead of at the next frame (a grid
    // that sets up a cell when it is asked for uses its component at once). Nothing for one that
    // has started or is not active.
    void start_now(Component&);

    // Engine steps.
    void finish_build();
    void run_start_steps();
    void run_fixed_step();
    void run_frame_callbacks();
    void collect_garbage();

    // Called by objects and components.
    void component_attached(Component&);
    void component_removed(Component&, std::unique_ptr<Component>);
    void object_destroyed(std::unique_ptr<Object>);
    void active_changed(Object& top, bool now_active);
    // A subtree with components of a kind moved: the kind lists are made again before their use.
    void kinds_moved() { m_kinds_dirty = true; }

private:
    void load_component(Component&);
    void activity_changed_on(Object&, bool now_active);
    void rebuild_kind_lists();

    Engine* m_engine = nullptr;
    std::string m_name;
    Scheduler m_scheduler;
    Triggers m_triggers;
    Tweens m_tweens;
    std::unique_ptr<Object> m_root;
    bool m_built = false;
    std::vector<Handle<Component>> m_to_start;
    std::vector<std::unique_ptr<Component>> m_dead_components;
    std::vector<std::unique_ptr<Object>> m_dead_objects;
    std::uint64_t m_layout_stamp = 0;
    std::vector<Handle<HitArea>> m_placed_hits;
    bool m_kinds_dirty = true;
    std::vector<Handle<Component>> m_frame_list;
    std::vector<Handle<Component>> m_fixed_list;
    std::vector<Handle<Component>> m_advanced_list;
    std::vector<Object*> m_walk; // reused by the rebuild, so a frame allocates nothing
};

}
