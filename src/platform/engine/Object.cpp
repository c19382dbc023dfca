// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Object.h"

#include "platform/core/Verify.h"
#include "platform/engine/Scene.h"

#include <algorithm>

namespace lumora::engine {

// Keeps the object tree and the counts, flags and caches that depend on it. A parent owns its
// children, and take_child() and adopt() move that ownership while keeping the parent's shown and
// oversized counts right; add_child(), set_parent() and destroy() go through them. m_active stores
// the outcome of the shown flags up the parent chain, so moving or showing an object is followed
// by refresh_active(), and the scene is told when the outcome flips. Placement is lazy: a stamp
// that differs from the scene's layout stamp means the object is placed when next asked for.
Object::Object(Scene& scene, std::string object_name) : name(std::move(object_name)), m_scene(&scene) { }

Object::~Object() = default;

std::vector<Object*> Object::children() const
{
    std::vector<Object*> out;
    out.reserve(m_children.size());
    for (auto const& c : m_children)
        out.push_back(c.get());
    return out;
}

// `child` must be one of this object's children: the list is taken to be non-empty and the search
// to succeed.
std::unique_ptr<Object> Object::take_child(Object& child)
{
    if (child.m_shown)
        --m_shown_children;
    if (oversized(child.m_scale))
        --m_oversized_children;
    // Pools hand out their first child and grids hand their cells back last first: both ends are
    // looked at before a search.
    if (m_children.front().get() == &child) {
        std::unique_ptr<Object> owned = std::move(m_children.front());
        m_children.pop_front();
        return owned;
    }
    auto it = std::find_if(m_children.rbegin(), m_children.rend(), [&](auto const& c) { return c.get() == &child; });
    std::unique_ptr<Object> owned = std::move(*it);
    // base() of a reverse iterator is one past its element: for the child at index 3, it.base() is
    // index 4 and next(it).base() is index 3, the one to erase.
    m_children.erase(std::next(it).base());
    return owned;
}

void Object::adopt(std::unique_ptr<Object> child, std::size_t index)
{
    child->m_parent = this;
    if (child->m_shown)
        ++m_shown_children;
    if (oversized(child->m_scale))
        ++m_oversized_children;
    index = std::min(index, m_children.size());
    child->m_position_hint = index;
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

int Object::index_in_parent() const
{
    if (!m_parent)
        return -1;
    auto const& siblings = m_parent->m_children;
    // Siblings mostly keep their places (cells are appended and taken from either end): the last
    // place found is tried first, then its neighbourhood shifted by the removals at the front.
    if (m_position_hint < siblings.size() && siblings[m_position_hint].get() == this)
        return static_cast<int>(m_position_hint);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            m_position_hint = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Object::refresh_active()
{
    bool now = m_shown && (!m_parent || m_parent->m_active);
    // An unchanged result ends the walk, since the children take only this flag from above. A
    // hidden child under a newly active parent stops it the same way.
    if (now == m_active)
        return;
    m_active = now;
    for (auto& child : m_children)
        child->refresh_active();
}

void Object::forget_placement()
{
    // Where the last pass put it is not where it is now: placed again when asked, as is its subtree.
    m_placement.stamp = 0;
    for (auto const& child : m_children)
        child->forget_placement();
}

void Object::refresh_placement() const
{
    // Placed by the last pass, or asked for before: up to date. The root is placed by every pass.
    if (!m_parent || m_placement.stamp == m_scene->layout_stamp())
        return;
    // place_alone() asks for the parent's placement(), which comes back here for the parent, so
    // the chain is filled in downwards from the nearest ancestor that is up to date.
    place_alone(const_cast<Object&>(*this));
}

bool Object::subtree_has_kinds() const
{
    for (auto const& c : m_components) {
        if (c->m_kinds != 0)
            return true;
    }
    for (auto const& child : m_children) {
        if (child->subtree_has_kinds())
            return true;
    }
    return false;
}

void Object::set_scale(Vec3 scale)
{
    // Only crossing the limit changes the count: 1 to 1.5 adds one, 1.5 to 2 does nothing, 2 to 1
    // takes one off. The layout places a grid by range only while this count is 0.
    if (m_parent && oversized(m_scale) != oversized(scale)) {
        if (oversized(scale))
            ++m_parent->m_oversized_children;
        else
            --m_parent->m_oversized_children;
    }
    m_scale = scale;
}

bool Object::is_descendant_of(Object const& ancestor) const
{
    for (Object* p = m_parent; p; p = p->m_parent) {
        if (p == &ancestor)
            return true;
    }
    return false;
}

Object& Object::add_child(std::string child_name)
{
    auto child = std::make_unique<Object>(*m_scene, std::move(child_name));
    // A new object is shown, so its active state is its parent's and no refresh_active() is
    // needed.
    child->m_active = m_active;
    Object& ref = *child;
    adopt(std::move(child), m_children.size());
    return ref;
}

void Object::set_parent(Object& new_parent) { set_parent(new_parent, new_parent.child_count()); }

// The index counts with this object already taken out: moving A of A, B, C to index 2 under the
// same parent gives B, C, A. The form without an index passes 3 there, which adopt() limits to 2.
void Object::set_parent(Object& new_parent, std::size_t index)
{
    LUMORA_VERIFY(&new_parent != this && !new_parent.is_descendant_of(*this),
                  "set_parent would make a cycle: an object cannot move under itself or one of its children");
    LUMORA_VERIFY(m_parent, "the scene root cannot be moved: move one of its children instead");
    bool was_active = active();
    // Moving counts as leaving for the trigger areas, whatever the new place.
    if (was_active)
        m_scene->triggers().subtree_leaving(*this);
    std::unique_ptr<Object> self = m_parent->take_child(*this);
    new_parent.adopt(std::move(self), index);
    forget_placement();
    refresh_active();
    if (subtree_has_kinds())
        m_scene->kinds_moved();
    bool now_active = active();
    if (was_active != now_active)
        m_scene->active_changed(*this, now_active);
}

void Object::set_shown(bool shown)
{
    if (m_shown == shown)
        return;
    bool was_active = active();
    m_shown = shown;
    if (m_parent) {
        if (shown)
            ++m_parent->m_shown_children;
        else
            --m_parent->m_shown_children;
    }
    refresh_active();
    bool now_active = active();
    if (was_active != now_active)
        m_scene->active_changed(*this, now_active);
}

std::vector<Component*> Object::components() const
{
    std::vector<Component*> out;
    for (auto const& c : m_components) {
        if (!c->m_removed)
            out.push_back(c.get());
    }
    return out;
}

Object& Object::copy_to(Object& parent) const
{
    Object& to = parent.add_child(name);
    to.tag = tag;
    to.layer = layer;
    to.layout = layout;
    to.set_scale(scale());
    to.set_shown(shown());
    for (Component* component : components()) {
        if (auto copy = component->copy()) {
            // Unlike add(), attach() does not work out the kinds, so they are carried over before
            // the scene is given the component.
            copy->m_kinds = component->m_kinds;
            to.attach(std::move(copy));
        }
    }
    for (Object* child : children())
        child->copy_to(to);
    return to;
}

void Object::attach(std::unique_ptr<Component> component)
{
    component->m_object = this;
    Component& ref = *component;
    m_components.push_back(std::move(component));
    // get() remembers a null answer too, so without this a newly added type could stay unfound.
    forget_lookups();
    m_scene->component_attached(ref);
}

void Object::remove(Component& component)
{
    auto it
        = std::find_if(m_components.begin(), m_components.end(), [&](auto const& c) { return c.get() == &component; });
    if (it == m_components.end() || component.m_removed)
        return;
    component.m_removed = true;
    // Out of the list and the lookups before the scene is told, so get() cannot find it during
    // that call.
    std::unique_ptr<Component> owned = std::move(*it);
    m_components.erase(it);
    forget_lookups();
    m_scene->component_removed(component, std::move(owned));
}

void Object::tear_down()
{
    // Children go first, then this object's components from the last added to the first. The loop
    // below looks at the list afresh each time, so a component added meanwhile is removed too.
    for (auto& child : m_children)
        child->tear_down();
    while (!m_components.empty()) {
        Component& c = *m_components.back();
        c.m_removed = true;
        std::unique_ptr<Component> owned = std::move(m_components.back());
        m_components.pop_back();
        forget_lookups();
        m_scene->component_removed(c, std::move(owned));
    }
    m_active = false;
    end_life();
}

void Object::destroy()
{
    LUMORA_VERIFY(m_parent, "the scene root is destroyed with its scene: load another scene instead");
    if (!alive())
        return;
    // Has to come before tear_down(), which clears m_active and removes the components.
    if (active())
        m_scene->triggers().subtree_leaving(*this);
    tear_down();
    std::unique_ptr<Object> self = m_parent->take_child(*this);
    m_scene->object_destroyed(std::move(self));
}

}
