#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"

#include <charconv>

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
    m_to_start.emplace_back(&component);
    if (m_built && component.object().active())
        load_component(component);
}

void Scene::load_component(Component& component)
{
    if (component.m_loaded)
        return;
    component.m_loaded = true;
    Handle<Component> alive(&component);
    component.on_load();
    if (alive && component.active())
        component.on_shown();
}

void Scene::component_removed(Component& component, std::unique_ptr<Component> owned)
{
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
    // keep their state.
    std::vector<Object*> changed;
    std::vector<Object*> stack { &top };
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != &top && !o->shown())
            continue;
        changed.push_back(o);
        auto kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(*it);
    }
    for (Object* o : changed) {
        Handle<Object> object_alive(o);
        for (Component* c : o->components()) {
            Handle<Component> alive(c);
            if (!alive || !object_alive)
                continue;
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

static std::vector<Handle<Component>> active_started_components(Scene const& scene)
{
    std::vector<Handle<Component>> out;
    for (Object* o : scene.objects()) {
        if (!o->active())
            continue;
        for (Component* c : o->components())
            out.emplace_back(c);
    }
    return out;
}

void Scene::run_fixed_step()
{
    for (auto const& h : active_started_components(*this)) {
        if (Component* c = h.get(); c && c->m_started && c->active())
            c->on_fixed_step();
    }
    m_triggers.fixed_step();
}

void Scene::run_frame_callbacks()
{
    for (auto const& h : active_started_components(*this)) {
        if (Component* c = h.get(); c && c->m_started && c->active())
            c->on_frame();
    }
}

void Scene::collect_garbage()
{
    m_dead_components.clear();
    m_dead_objects.clear();
}

void Scene::update_layout() { lay_out(*m_root, m_engine->screen_rect()); }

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
            bool below = s == 0 || std::any_of(previous.begin(), previous.end(), [&](Object* p) { return o->is_descendant_of(*p); });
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
