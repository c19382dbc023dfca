// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/BlockPool.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumora::engine {

class Engine;
class Object;
class Scene;

// How a drag receiver answers the start of a drag under it.
enum class DragReply {
    Ignore, // not interested; the drag goes on to the receivers below
    PassOn, // takes part (a scroll view scrolls) and lets the receivers below have it too
    Claim,  // takes it alone: nothing below sees this drag
};

// A behaviour attached to a scene object. The engine calls the lifecycle steps:
//   on_load  once, when the component first is on an active object (after the scene is built, in
//            the order the builder added components; later additions at once);
//   on_start once, before the first frame it is active in;
//   on_shown / on_hidden when its object becomes active or inactive in the scene;
//   on_fixed_step each 0.02 s of scene time, on_frame once a frame (active components only);
//   on_destroy when it is removed or its object destroyed.
// Hiding the object or removing the component stops its routines; delayed calls are dropped only
// with the component.
class Component : public Tracked {
public:
    virtual ~Component() = default;

    // A component with this one's settings, for Object::copy_to(); none for a component whose
    // state belongs to its own object (game logic, routines), which a copy leaves out. Widgets
    // copy themselves whole through their copy constructor, so a field added to one is copied too.
    virtual std::unique_ptr<Component> copy() const { return nullptr; }

    // Components come from the block pool: a grid rebuild drops and makes one per cell.
    static void* operator new(std::size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::release(block, size); }

    // The class name without namespaces, as the tree dump lists it.
    virtual std::string_view class_name() const = 0;

    Object& object() const { return *m_object; }
    Scene& scene() const;
    Engine& engine() const;
    bool active() const;

    virtual void on_load() { }
    virtual void on_start() { }
    virtual void on_shown() { }
    virtual void on_hidden() { }
    virtual void on_frame() { }
    virtual void on_fixed_step() { }
    virtual void on_destroy() { }

    // Trigger areas report to the components of their own object.
    virtual void on_trigger_enter(Object&) { }
    virtual void on_trigger_exit(Object&) { }

    // Taps. A tap is aimed at the topmost tap target under the pointer, then handled by the
    // nearest object in its parent chain (itself first) that has a tap handler.
    virtual bool is_tap_target() const { return handles_tap(); }
    virtual bool handles_tap() const { return false; }
    virtual void on_tap(Vec2) { }
    // A tap on this object or below it leaves the focused field's edit going (the keys of an
    // in-app keyboard type into the field, so pressing one must not end its edit).
    virtual bool keeps_input_focus() const { return false; }

    // Drags, positions in screen space (origin bottom left, y up).
    virtual DragReply on_drag_begin(Vec2) { return DragReply::Ignore; }
    virtual void on_drag_move(Vec2 /*position*/, Vec2 /*delta*/) { }
    virtual void on_drag_end(Vec2) { }
    // The mouse wheel over this object, in layout units (positive y: towards the top).
    virtual bool on_wheel(Vec2) { return false; }

    // Routines. start_routine runs a routine beside any others of its kind; restart_routine first
    // stops this component's running routines of the same kind. Both run it to its first wait.
    void start_routine(std::string_view kind, Routine routine);
    void restart_routine(std::string_view kind, Routine routine);
    void stop_routines(std::string_view kind);
    void stop_all_routines();
    bool routine_running(std::string_view kind) const;

    // Delayed calls of a named operation, once, after `seconds` of scene time.
    void call_later(std::string_view name, double seconds, std::function<void()> operation);
    void cancel_call(std::string_view name);
    bool call_pending(std::string_view name) const;

protected:
    Component() = default;
    // The settings of a subclass are copied by its own copy constructor; the copy has a life, an
    // object and routines of its own.
    Component(Component const&) : Tracked() { }

private:
    friend class Object;
    friend class Scene;
    Object* m_object = nullptr;
    bool m_loaded = false;
    bool m_started = false;
    bool m_removed = false;
    unsigned m_kinds = 0; // component_kind bits, set when it is added
};

}
