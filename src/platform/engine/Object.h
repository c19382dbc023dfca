// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lumora::engine {

class Scene;

// What the engine calls a component for beyond its lifecycle, found from its type when it is added,
// so that a frame walks lists of exactly those (no scans, no casts).
namespace component_kind {
inline constexpr unsigned frame = 1;      // overrides on_frame
inline constexpr unsigned fixed_step = 2; // overrides on_fixed_step
inline constexpr unsigned advanced = 4;   // advanced once a frame by the engine (animators)

template<typename T>
constexpr unsigned of()
{
    unsigned kinds = 0;
    if constexpr (!std::is_same_v<decltype(&T::on_frame), void (Component::*)()>)
        kinds |= frame;
    if constexpr (!std::is_same_v<decltype(&T::on_fixed_step), void (Component::*)()>)
        kinds |= fixed_step;
    if constexpr (requires { T::advanced_by_engine; })
        kinds |= advanced;
    return kinds;
}
}

// A scene object: a name, a tag and a layer, shown or hidden, a parent and ordered children, a local
// scale, a rectangle in its parent, and components. It is active in the scene when it and all its
// parents are shown. The scene owns its objects; handles to them read as none once destroyed.
class Object : public Tracked {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    RectSpec layout;
    // The cell this object takes in a grid container that places its children by slot (a grid
    // that holds cells only for the rows in view); -1 in every other grid: its order among the
    // shown children.
    int grid_slot = -1;

    Scene& scene() const { return *m_scene; }

    // Tree.
    Object* parent() const { return m_parent; }
    std::size_t child_count() const { return m_children.size(); }
    Object& child(std::size_t index) const { return *m_children.at(index); }
    Object* first_child() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    std::vector<Object*> children() const;
    int index_in_parent() const;
    bool is_descendant_of(Object const& ancestor) const;
    Object& add_child(std::string child_name);
    // A copy of this object and everything below it, as the last child of `parent`: name, tag,
    // layer, layout, scale, shown, and every component that copies (Component::copy).
    Object& copy_to(Object& parent) const;
    // Moves this object under another parent, as its last child. Counts as leaving and entering
    // for trigger areas.
    void set_parent(Object& new_parent);
    // The same, placed at `index` among the new parent's children (at the end when beyond them).
    void set_parent(Object& new_parent, std::size_t index);
    // Destroys this object and everything below it at once: handles read as none from here on.
    void destroy();

    // Shown and active.
    bool shown() const { return m_shown; }
    void set_shown(bool shown);
    void show() { set_shown(true); }
    void hide() { set_shown(false); }
    bool active() const { return m_active && alive(); }
    // How many children are shown, and how many are scaled beyond their own rectangle.
    std::size_t shown_child_count() const { return m_shown_children; }
    std::size_t oversized_child_count() const { return m_oversized_children; }

    // Scale, applied about the centre of the object's rectangle; scale 0 covers nothing.
    Vec3 scale() const { return m_scale; }
    void set_scale(Vec3 scale);
    void set_scale(float uniform) { set_scale(Vec3 { uniform, uniform, uniform }); }

    // The rectangle of the last layout pass, in screen space with every scale applied.
    Rect rect() const
    {
        refresh_placement();
        return m_rect;
    }
    // The part of the screen this object can be seen (and hit) in: its scroll views' viewports.
    Rect visible_rect() const
    {
        refresh_placement();
        return m_has_clip ? m_rect.intersect(m_clip) : m_rect;
    }
    Rect clip_rect() const
    {
        refresh_placement();
        return m_clip;
    }
    bool clipped() const
    {
        refresh_placement();
        return m_has_clip;
    }

    // Components.
    template<typename T, typename... Args>
    T& add(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->m_kinds = component_kind::of<T>();
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    // The first component that is a T. Each type is looked up once; the answer is kept until a
    // component is added or removed.
    template<typename T>
    T* get() const
    {
        std::type_info const* key = &typeid(T);
        for (std::size_t i = 0; i < m_lookups; ++i) {
            if (m_lookup[i].type == key)
                return static_cast<T*>(m_lookup[i].component);
        }
        T* found = nullptr;
        for (auto const& c : m_components) {
            if (c->m_removed)
                continue;
            // A final class is matched by its exact type, without a cast through the hierarchy.
            if constexpr (std::is_final_v<T>) {
                if (typeid(*c) == typeid(T)) {
                    found = static_cast<T*>(c.get());
                    break;
                }
            } else if (auto* typed = dynamic_cast<T*>(c.get())) {
                found = typed;
                break;
            }
        }
        if (m_lookups < m_lookup.size())
            m_lookup[m_lookups++] = { key, found };
        return found;
    }
    template<typename T>
    bool has() const
    {
        return get<T>() != nullptr;
    }
    std::vector<Component*> components() const;
    // Asks the processor to bring the component list and the components into the cache ahead of
    // their use, for a loop over many objects.
    void prefetch_components() const noexcept
    {
        for (auto const& c : m_components)
            __builtin_prefetch(c.get());
    }
    // Removes a component at once: its routines stop, its delayed calls are dropped, handles to it
    // read as none.
    void remove(Component& component);
    template<typename T>
    void remove_all()
    {
        while (auto* c = get<T>())
            remove(*c);
    }

    // Used by the layout pass.
    struct Placement {
        Rect layout_rect;          // in the parent's layout space, before any scale
        LayoutTransform transform; // layout space to screen space, this object's scale included
        std::uint64_t stamp = 0;   // the layout pass that placed it
        // The children that pass placed; the others are placed when they are asked for.
        std::size_t placed_begin = 0;
        std::size_t placed_end = 0;
    };
    Placement const& placement() const
    {
        refresh_placement();
        return m_placement;
    }
    Placement& placement_for_layout() { return m_placement; }
    // The children the last layout pass placed (all of them unless this is a large grid).
    std::size_t placed_begin() const { return std::min(placement().placed_begin, m_children.size()); }
    std::size_t placed_end() const { return std::min(placement().placed_end, m_children.size()); }
    void set_screen_rect(Rect rect, Rect clip, bool has_clip)
    {
        m_rect = rect;
        m_clip = clip;
        m_has_clip = has_clip;
    }

private:
    friend class Scene;
    void attach(std::unique_ptr<Component>);
    void tear_down();
    std::unique_ptr<Object> take_child(Object& child);
    void adopt(std::unique_ptr<Object> child, std::size_t index);
    void refresh_active();
    void refresh_placement() const;
    void forget_placement();
    bool subtree_has_kinds() const;
    static bool oversized(Vec3 s) { return s.x > 1 || s.x < -1 || s.y > 1 || s.y < -1; }

    Scene* m_scene = nullptr;
    Object* m_parent = nullptr;
    // A deque: pools hand out their first child and take children back at the end.
    std::deque<std::unique_ptr<Object>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_shown = true;
    bool m_active = true; // shown, and every parent shown
    std::size_t m_shown_children = 0;
    std::size_t m_oversized_children = 0;
    mutable std::size_t m_position_hint = 0; // where this object last was among its siblings
    struct Lookup {
        std::type_info const* type = nullptr;
        Component* component = nullptr;
    };
    // The last few types looked up, kept in the object (a cell looks up two or three).
    mutable std::array<Lookup, 4> m_lookup {};
    mutable std::size_t m_lookups = 0;
    void forget_lookups() { m_lookups = 0; }
    Vec3 m_scale {};
    Rect m_rect {};
    Rect m_clip {};
    bool m_has_clip = false;
    Placement m_placement {};
};

}
