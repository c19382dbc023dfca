// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/FrameSignature.h"

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FillImage.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Object.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TextLabel.h"

#include <bit>
#include <cmath>
#include <string_view>

namespace lumora::engine {

namespace {

// FNV-1a over 64-bit words: quick, and a change of any one value changes the digest.
struct Digest {
    std::uint64_t value = 1469598103934665603ull;

    void add(std::uint64_t word)
    {
        value ^= word;
        value *= 1099511628211ull;
    }
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(bool b) { add(static_cast<std::uint64_t>(b ? 1 : 2)); }
    void add(Color c)
    {
        add(static_cast<std::uint64_t>(c.r) | c.g << 8 | c.b << 16 | static_cast<std::uint64_t>(c.a) << 24);
    }
    void add(Rect r)
    {
        add(r.x);
        add(r.y);
        add(r.w);
        add(r.h);
    }
    void add(std::string_view text)
    {
        add(static_cast<std::uint64_t>(text.size()));
        for (unsigned char ch : text) {
            value ^= ch;
            value *= 1099511628211ull;
        }
    }
};

struct Walk {
    Digest digest;
    Rect screen;
    double time = 0;
    bool caret_blinks = false;
    bool caret_shown = false;
    std::optional<Rect> caret_area;

    void visit(Object& o, bool clip_on, Rect const& clip)
    {
        if (!o.shown())
            return;
        Rect r = o.rect();
        bool visible = !r.empty() && r.overlaps(screen) && (!clip_on || r.overlaps(clip));
        bool has_children = o.child_count() > 0;
        if (!visible && !has_children)
            return;
        if (auto* group = o.get<OpacityGroup>())
            digest.add(group->opacity);
        if (auto* button = o.get<Button>())
            digest.add(button->usable);
        if (visible)
            add_widgets(o, r, clip_on, clip);
        if (!has_children)
            return;
        bool inner_on = clip_on;
        Rect inner = clip;
        if (o.get<ScrollView>()) {
            inner = clip_on ? clip.intersect(r) : r;
            inner_on = true;
        }
        if (inner_on && inner.empty())
            return;
        digest.add(static_cast<std::uint64_t>(0x5eed)); // children begin
        for (std::size_t i = o.placed_begin(), end = o.placed_end(); i < end; ++i)
            visit(o.child(i), inner_on, inner);
        digest.add(static_cast<std::uint64_t>(0xd0e)); // children end
    }

    void add_widgets(Object& o, Rect const& r, bool clip_on, Rect const& clip)
    {
        digest.add(reinterpret_cast<std::uintptr_t>(&o));
        digest.add(r);
        digest.add(clip_on);
        if (clip_on)
            digest.add(clip);
        digest.add(o.placement().layout_rect);
        if (auto* image = o.get<ImageView>()) {
            digest.add(image->texture ? image->texture->id() : 0);
            digest.add(image->enabled);
            digest.add(image->color);
            digest.add(image->clear_when_empty);
            digest.add(image->preserve_aspect);
            digest.add(image->cover);
            digest.add(image->corner_radius);
        }
        if (auto* bar = o.get<FillImage>()) {
            digest.add(bar->fill);
            digest.add(bar->horizontal);
            digest.add(bar->color);
            digest.add(bar->background);
        }
        if (auto* label = o.get<TextLabel>()) {
            digest.add(std::string_view(label->text));
            digest.add(label->size);
            digest.add(label->color);
            digest.add(static_cast<std::uint64_t>(label->align) << 4
                       | static_cast<std::uint64_t>(label->vertical_align));
            digest.add(label->bold);
            digest.add(label->wrap);
            digest.add(label->rich);
        }
        if (auto* field = o.get<InputField>()) {
            digest.add(std::string_view(field->text()));
            digest.add(std::string_view(field->placeholder));
            digest.add(static_cast<std::uint64_t>(field->caret()));
            digest.add(field->text_size);
            digest.add(field->focused());
            if (field->focused()) {
                // The caret shows for the first 0.6 s of every second.
                caret_blinks = true;
                caret_shown = std::fmod(time, 1.0) < 0.6;
                caret_area = clip_on ? r.intersect(clip) : r;
            }
        }
    }
};

}

FrameSignature FrameSignature::of(Scene& scene)
{
    Walk walk;
    Vec2 size = scene.engine().screen_size();
    walk.screen = { 0, 0, size.x, size.y };
    walk.time = scene.time();
    walk.digest.add(size.x);
    walk.digest.add(size.y);
    Object& root = scene.root();
    for (std::size_t i = 0; i < root.child_count(); ++i)
        walk.visit(root.child(i), false, {});
    std::uint64_t const steady = walk.digest.value;
    if (walk.caret_blinks)
        walk.digest.add(walk.caret_shown);
    return { walk.digest.value, walk.caret_blinks, steady, walk.caret_blinks ? walk.caret_area : std::nullopt };
}

}
