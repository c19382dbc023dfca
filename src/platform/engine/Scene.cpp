// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"

#include <array>
#include <charconv>
#include <span>

namespace lumora::engine {

Scene::Scene(Engine& engine, std::string name)
    : m_engine(&engine)
    , m_name(std::move(name))
    , m_root(std::make_unique<Object>(*this, ""))
{
}

Scene::~Scene()
{
    // Routines go first: their frames may hold handles and requests of the objects below.
    m_scheduler.clear();
    m_root->tear_down();
}

void Scene::component_attached(Component& component)
{
    if (component.m_kinds != 0)
        m_kinds_dirty = true;
    m_to_start.emplace_back(&component);
    if (m_built && component.object().active())
        load_component(component);
}

void Scene::load_component(Component& component)
{
    if (component.m_loaded)
        return;
    component.m_loaded = true;
    component.on_load();
    // A component removed by its own load step is dead but not yet freed (that waits for the end
    // of the frame), so asking it is safe.
    if (component.alive() && component.active())
        component.on_shown();
}

void Scene::component_removed(Component& component, std::unique_ptr<Component> owned)
{
    if (component.m_kinds != 0)
        m_kinds_dirty = true;
    if (component.m_loaded) {
        m_scheduler.stop_all(component);
        m_scheduler.drop_calls(component);
        m_tweens.cancel(component);
        if (component.m_object && component.m_object->active())
            component.on_hidden();
        component.on_destroy();
    } else {
        m_scheduler.stop_all(component);
        m_scheduler.drop_calls(component);
    }
    component.end_life();
    m_dead_components.push_back(std::move(owned));
}

void Scene::object_destroyed(std::unique_ptr<Object> owned) { m_dead_objects.push_back(std::move(owned)); }

void Scene::active_changed(Object& top, bool now_active)
{
    if (!m_built)
        return;
    if (!now_active)
        m_triggers.subtree_leaving(top);
    // Visit the part of the subtree whose activity changed: below `top`, objects hidden themselves
    // keep their state. A single object (a grid cell, mostly) needs no list of them.
    if (top.child_count() == 0) {
        activity_changed_on(top, now_active);
        return;
    }
    std::vector<Object*> changed;
    std::vector<Object*> stack { &top };
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != &top && !o->shown())
            continue;
        changed.push_back(o);
        for (std::size_t i = o->child_count(); i-- > 0;)
            stack.push_back(&o->child(i));
    }
    for (Object* o : changed)
        activity_changed_on(*o, now_active);
}

void Scene::activity_changed_on(Object& o, bool now_active)
{
    // Objects and components destroyed by a step below are dead at once but freed only at the end
    // of the frame, so their own life can be asked without a handle.
    // The components as they are now: a step below may add or remove some. Most objects have a
    // few, kept without a heap list.
    constexpr std::size_t few = 8;
    std::array<Component*, few> inline_list {};
    std::vector<Component*> long_list;
    std::span<Component*> list;
    if (o.m_components.size() <= few) {
        for (std::size_t i = 0; i < o.m_components.size(); ++i)
            inline_list[i] = o.m_components[i].get();
        list = { inline_list.data(), o.m_components.size() };
    } else {
        long_list = o.components();
        list = long_list;
    }
    for (Component* c : list) {
        if (!c->alive() || !o.alive() || c->m_removed)
            continue;
        if (c->m_kinds != 0)
            m_kinds_dirty = true;
        if (now_active) {
            if (!c->m_loaded) {
                load_component(*c);
            } else if (c->active()) {
                c->on_shown();
            }
            if (!c->m_started)
                m_to_start.emplace_back(c);
        } else {
            m_scheduler.stop_all(*c);
            if (c->m_loaded)
                c->on_hidden();
        }
    }
}

void Scene::finish_build()
{
    m_built = true;
    // Load steps in the order the builder added the components.
    auto order = m_to_start;
    for (auto const& h : order) {
        if (Component* c = h.get(); c && c->object().active())
            load_component(*c);
    }
}

void Scene::run_start_steps()
{
    auto pending = std::move(m_to_start);
    m_to_start.clear();
    for (auto const& h : pending) {
        Component* c = h.get();
        if (!c || c->m_started)
            continue;
        if (!c->active() || !c->m_loaded) {
            // Starts in the first frame after it is on an active object.
            continue;
        }
        c->m_started = true;
        c->on_start();
    }
}

void Scene::start_now(Component& c)
{
    if (c.m_started || !c.m_loaded || !c.active())
        return;
    c.m_started = true;
    c.on_start();
}

std::vector<Object*> Scene::objects() const
{
    std::vector<Object*> out;
    std::vector<Object*> stack;
    auto kids = m_root->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        auto sub = o->children();
        for (auto it = sub.rbegin(); it != sub.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

void Scene::rebuild_kind_lists()
{
    m_kinds_dirty = false;
    m_frame_list.clear();
    m_fixed_list.clear();
    m_advanced_list.clear();
    // Active objects in tree order; a hidden object's subtree is inactive and skipped whole.
    m_walk.clear();
    for (std::size_t i = m_root->child_count(); i-- > 0;)
        m_walk.push_back(&m_root->child(i));
    while (!m_walk.empty()) {
        Object* o = m_walk.back();
        m_walk.pop_back();
        if (!o->shown())
            continue;
        for (auto const& c : o->m_components) {
            if (c->m_removed || c->m_kinds == 0)
                continue;
            if (c->m_kinds & component_kind::frame)
                m_frame_list.emplace_back(c.get());
            if (c->m_kinds & component_kind::fixed_step)
                m_fixed_list.emplace_back(c.get());
            if (c->m_kinds & component_kind::advanced)
                m_advanced_list.emplace_back(c.get());
        }
        for (std::size_t i = o->child_count(); i-- > 0;)
            m_walk.push_back(&o->child(i));
    }
}

std::vector<Handle<Component>> const& Scene::components_of_kind(unsigned kind)
{
    if (m_kinds_dirty)
        rebuild_kind_lists();
    if (kind == component_kind::frame)
        return m_frame_list;
    if (kind == component_kind::fixed_step)
        return m_fixed_list;
    return m_advanced_list;
}

// The list is walked by index and not made again while it is walked (a change only marks it), so
// a component added by a callback waits for the next walk and one removed reads as none.
void Scene::run_fixed_step()
{
    auto const& list = components_of_kind(component_kind::fixed_step);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (Component* c = list[i].get(); c && c->m_started && c->active())
            c->on_fixed_step();
    }
    m_triggers.fixed_step(m_placed_hits);
}

void Scene::run_frame_callbacks()
{
    auto const& list = components_of_kind(component_kind::frame);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (Component* c = list[i].get(); c && c->m_started && c->active())
            c->on_frame();
    }
}

void Scene::collect_garbage()
{
    m_dead_components.clear();
    m_dead_objects.clear();
}

void Scene::update_layout()
{
    m_placed_hits.clear();
    lay_out(*m_root, m_engine->screen_rect(), &m_placed_hits);
}

namespace {

struct Segment {
    std::string_view name;
    int index = -1;
};

std::vector<Segment> parse_path(std::string_view path)
{
    std::vector<Segment> out;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        Segment seg { part, -1 };
        if (!part.empty() && part.back() == ']') {
            auto open = part.rfind('[');
            if (open != std::string_view::npos) {
                int k = 0;
                auto digits = part.substr(open + 1, part.size() - open - 2);
                auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
                if (ec == std::errc {} && ptr == digits.data() + digits.size() && !digits.empty()) {
                    seg.name = part.substr(0, open);
                    seg.index = k;
                }
            }
        }
        out.push_back(seg);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

}

std::vector<Object*> Scene::find_active(std::string_view path) const
{
    auto segments = parse_path(path);
    auto all = objects();
    std::vector<Object*> previous;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        std::vector<Object*> matches;
        for (Object* o : all) {
            if (o->name != segments[s].name || !o->active())
                continue;
            bool below = s == 0
                || std::any_of(previous.begin(), previous.end(), [&](Object* p) { return o->is_descendant_of(*p); });
            if (below)
                matches.push_back(o);
        }
        if (segments[s].index >= 0) {
            if (static_cast<std::size_t>(segments[s].index) < matches.size())
                matches = { matches[static_cast<std::size_t>(segments[s].index)] };
            else
                matches.clear();
        }
        previous = std::move(matches);
    }
    return previous;
}

Object* Scene::find_any(std::string_view name) const
{
    for (Object* o : objects()) {
        if (o->name == name)
            return o;
    }
    return nullptr;
}

}
