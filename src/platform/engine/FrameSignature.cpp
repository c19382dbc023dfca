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

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

namespace lumora::engine {

namespace {

// FNV-1a over 64-bit words: quick, and a change of any one value changes the digest.
struct Digest {
    std::uint64_t value = 1469598103934665603ull;

    // Both steps can be undone for a given word, so two digests that differ stay different while
    // the same words follow, and the order of the words counts.
    void add(std::uint64_t word)
    {
        value ^= word;
        value *= 1099511628211ull;
    }
    // Floats go in by their bits, so 0 and -0 count as different; that can cost a needless redraw
    // but hides no change.
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(bool b) { add(static_cast<std::uint64_t>(b ? 1 : 2)); }
    void add(Color c)
    {
        // Alpha is widened before its shift because 255 << 24 does not fit an int. Color { 1, 2,
        // 3, 4 } gives 0x04030201.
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
        // The length goes first so that neighbouring texts keep their border: "ab" then "c" must
        // not add the same bytes as "a" then "bc".
        add(static_cast<std::uint64_t>(text.size()));
        for (unsigned char ch : text) {
            value ^= ch;
            value *= 1099511628211ull;
        }
    }
};

// One pass over the tree that fills both digests and the region list. `digest` points into the
// Walk itself, so a copied Walk would go on adding to the original's.
struct Walk {
    Digest whole;             // everything the frame shows
    Digest steady;            // everything but what the regions show
    Digest* digest = &steady; // where the walk adds now: the steady digest, or a region's
    Rect screen;
    double time = 0;
    bool caret_blinks = false;
    FrameSignature result;

    // The place goes into the steady digest even when the list is full, so a moved region is
    // noticed there too. A ninth region is not stored; it only sets the flag that makes
    // changed_area give no area.
    void add_region(Rect area, std::uint64_t digest_of_region)
    {
        steady.add(area);
        if (result.region_count == FrameSignature::max_regions) {
            result.too_many_regions = true;
            return;
        }
        result.regions[result.region_count++] = { area, digest_of_region };
    }

    void visit(Object& o, bool clip_on, Rect const& clip)
    {
        if (!o.shown())
            return;
        Rect r = o.rect();
        bool visible = !r.empty() && r.overlaps(screen) && (!clip_on || r.overlaps(clip));
        bool has_children = o.child_count() > 0;
        // A leaf out of view adds nothing, so its changes cause no redraw. A parent out of view is
        // still walked, as its children may lie outside its rectangle.
        if (!visible && !has_children)
            return;
        // A scroll view in no other: what it and its content show is drawn inside its rectangle.
        bool const region = !clip_on && visible && o.get<ScrollView>();
        Digest inside;
        if (region)
            digest = &inside;
        visit_inside(o, r, visible, has_children, clip_on, clip);
        if (region) {
            // Going back to the steady digest, not to a saved one, is enough: everything below a
            // scroll view is visited with clip_on set, so regions never nest.
            digest = &steady;
            add_region(r.intersect(screen), inside.value);
            // The whole digest was left alone during the region's walk; it takes the content here
            // as a single word.
            whole.add(inside.value);
        }
    }

    void visit_inside(Object& o, Rect const& r, bool visible, bool has_children, bool clip_on, Rect const& clip)
    {
        // These two are added before the test for visibility, so a change in them counts even when
        // only the object's children are in view.
        if (auto* group = o.get<OpacityGroup>())
            add(group->opacity);
        if (auto* button = o.get<Button>())
            add(button->usable);
        if (visible)
            add_widgets(o, r, clip_on, clip);
        if (!has_children)
            return;
        bool inner_on = clip_on;
        Rect inner = clip;
        if (o.get<ScrollView>()) {
            // A scroll view inside another shows only what both viewports share, so the clip can
            // only shrink on the way down.
            inner = clip_on ? clip.intersect(r) : r;
            inner_on = true;
        }
        if (inner_on && inner.empty())
            return;
        // The two markers put the shape of the tree in the digest: without them, A with a child B
        // would add the same words as A followed by its sibling B.
        add(static_cast<std::uint64_t>(0x5eed)); // children begin
        // Only the children that the layout placed are walked, which keeps a large grid cheap.
        for (std::size_t i = o.placed_begin(), end = o.placed_end(); i < end; ++i)
            visit(o.child(i), inner_on, inner);
        add(static_cast<std::uint64_t>(0xd0e)); // children end
    }

    // What a widget shows goes to the digest the walk adds to now, and to the whole frame's.
    template<typename T>
    void add(T const& value)
    {
        digest->add(value);
        if (digest != &steady)
            return;
        whole.add(value);
    }

    void add_widgets(Object& o, Rect const& r, bool clip_on, Rect const& clip)
    {
        // The address stands for the object's identity, so digests can be compared only within one
        // run of the program.
        add(reinterpret_cast<std::uintptr_t>(&o));
        add(r);
        add(clip_on);
        // The clip is part of the look: the same rectangle under another viewport is cut
        // differently.
        if (clip_on)
            add(clip);
        add(o.placement().layout_rect);
        if (auto* image = o.get<ImageView>()) {
            // The texture counts by its id alone; its pixels are not read here.
            add(image->texture ? image->texture->id() : 0);
            add(image->enabled);
            add(image->color);
            add(image->clear_when_empty);
            add(image->preserve_aspect);
            add(image->cover);
            add(image->corner_radius);
        }
        if (auto* bar = o.get<FillImage>()) {
            add(bar->fill);
            add(bar->horizontal);
            add(bar->color);
            add(bar->background);
        }
        if (auto* label = o.get<TextLabel>()) {
            add(std::string_view(label->text));
            add(label->size);
            add(label->color);
            // Both alignments share one word: the vertical one has the low four bits, so a value
            // of 16 or more would run into the other.
            add(static_cast<std::uint64_t>(label->align) << 4 | static_cast<std::uint64_t>(label->vertical_align));
            add(label->bold);
            add(label->wrap);
            add(label->rich);
        }
        if (auto* field = o.get<InputField>()) {
            add(std::string_view(field->text()));
            add(std::string_view(field->placeholder));
            add(static_cast<std::uint64_t>(field->caret()));
            add(field->text_size);
            add(field->focused());
            if (field->focused()) {
                // The caret shows for the first 0.6 s of every second: a region of its own.
                caret_blinks = true;
                // Time enters the digest only here, so a frame without a focused field does not
                // change by the clock. At 12.3 s the caret shows; at 12.7 s it does not.
                bool const shown = std::fmod(time, 1.0) < 0.6;
                add_region(clip_on ? r.intersect(clip) : r, shown ? 1 : 2);
                // This goes straight to the whole digest: through add() the blink would also
                // change the steady digest, or that of the scroll view around the field.
                whole.add(shown);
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
    // The size goes into the steady digest as well, so after a resize no partial area is offered.
    walk.add(size.x);
    walk.add(size.y);
    Object& root = scene.root();
    // The walk starts at the root's children, without a clip; the root's own widgets are not
    // looked at.
    for (std::size_t i = 0; i < root.child_count(); ++i)
        walk.visit(root.child(i), false, {});
    FrameSignature result = walk.result;
    result.digest = walk.whole.value;
    result.steady = walk.steady.value;
    result.caret_blinks = walk.caret_blinks;
    return result;
}

// An empty result has two meanings: something outside the regions changed, or nothing changed at
// all. Compare `digest` first to tell them apart.
std::optional<Rect> FrameSignature::changed_area(FrameSignature const& last) const
{
    if (steady != last.steady || too_many_regions || last.too_many_regions || region_count != last.region_count)
        return std::nullopt;
    std::optional<Rect> area;
    for (std::size_t i = 0; i < region_count; ++i) {
        Region const& now = regions[i];
        Region const& before = last.regions[i];
        // The regions are matched by index, so each pair must have the same place before their
        // digests can be compared.
        if (now.area.x != before.area.x || now.area.y != before.area.y || now.area.w != before.area.w
            || now.area.h != before.area.h)
            return std::nullopt;
        if (now.digest == before.digest)
            continue;
        if (!area) {
            area = now.area;
            continue;
        }
        // Grows the area to the box around both, gap included: { 0, 0, 100, 50 } and { 200, 20,
        // 50, 80 } give { 0, 0, 250, 100 }.
        float const l = std::min(area->x, now.area.x), b = std::min(area->y, now.area.y);
        float const r = std::max(area->right(), now.area.right()), t = std::max(area->top(), now.area.top());
        area = Rect { l, b, r - l, t - b };
    }
    return area;
}

}
