#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora::engine {

class Scene;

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
    // Moves this object under another parent, as its last child. Counts as leaving and entering
    // for trigger areas.
    void set_parent(Object& new_parent);
    // Destroys this object and everything below it at once: handles read as none from here on.
    void destroy();

    // Shown and active.
    bool shown() const { return m_shown; }
    void set_shown(bool shown);
    void show() { set_shown(true); }
    void hide() { set_shown(false); }
    bool active() const;

    // Scale, applied about the centre of the object's rectangle; scale 0 covers nothing.
    Vec3 scale() const { return m_scale; }
    void set_scale(Vec3 scale) { m_scale = scale; }
    void set_scale(float uniform) { m_scale = { uniform, uniform, uniform }; }

    // The rectangle of the last layout pass, in screen space with every scale applied.
    Rect rect() const { return m_rect; }
    // The part of the screen this object can be seen (and hit) in: its scroll views' viewports.
    Rect visible_rect() const { return m_has_clip ? m_rect.intersect(m_clip) : m_rect; }

    // Components.
    template<typename T, typename... Args>
    T& add(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template<typename T>
    T* get() const
    {
        for (auto const& c : m_components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->m_removed)
                return typed;
        }
        return nullptr;
    }
    template<typename T>
    bool has() const { return get<T>() != nullptr; }
    std::vector<Component*> components() const;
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
        Rect layout_rect; // in the parent's layout space, before any scale
    };
    Placement& placement() { return m_placement; }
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

    Scene* m_scene = nullptr;
    Object* m_parent = nullptr;
    // A deque: pools hand out their first child and take children back at the end.
    std::deque<std::unique_ptr<Object>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_shown = true;
    Vec3 m_scale {};
    Rect m_rect {};
    Rect m_clip {};
    bool m_has_clip = false;
    Placement m_placement {};
};

}
