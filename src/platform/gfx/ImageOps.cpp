// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumora::gfx {

namespace {

// How one target pixel on an axis is made of source pixels: `count` taps from `first`.
struct Taps {
    int first = 0;
    int count = 0;
    std::size_t weights = 0; // offset into AxisFilter::weights
};

// One Taps entry per target pixel. The weights of all pixels lie in one flat array, and those of a
// single pixel add up to 1, so an even colour stays as it is.
struct AxisFilter {
    std::vector<Taps> taps;
    std::vector<float> weights;
};

// Each target pixel covers `scale` source pixels and weights each by the covered share. From 5 to
// 2 pixels the scale is 2.5: the first target pixel takes sources 0 to 2 with weights 0.4, 0.4,
// 0.2, the second takes 2 to 4 with 0.2, 0.4, 0.4.
AxisFilter area_filter(int source, int target)
{
    AxisFilter filter;
    filter.taps.reserve(static_cast<std::size_t>(target));
    double const scale = static_cast<double>(source) / target;
    for (int d = 0; d < target; ++d) {
        double const begin = d * scale;
        // Rounding in the product could put the last end slightly past the source, hence the
        // minimum.
        double const end = std::min<double>(source, (d + 1) * scale);
        int const first = static_cast<int>(begin);
        // `end` is exclusive: an end of exactly 2.0 gives last = 1, so no tap with zero weight is
        // added.
        int const last = std::min(source - 1, static_cast<int>(std::ceil(end)) - 1);
        Taps taps { first, last - first + 1, filter.weights.size() };
        for (int s = first; s <= last; ++s) {
            double const covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            filter.weights.push_back(static_cast<float>(covered / scale));
        }
        filter.taps.push_back(taps);
    }
    return filter;
}

// Blends the two source pixels around each target centre. From 2 to 4 pixels the centres fall at
// 0, 0.25, 0.75 and 1 after clamping, so the outer pixels are plain copies and the second one
// mixes 0.75 of source 0 with 0.25 of source 1.
AxisFilter bilinear_filter(int source, int target)
{
    AxisFilter filter;
    filter.taps.reserve(static_cast<std::size_t>(target));
    double const scale = static_cast<double>(source) / target;
    for (int d = 0; d < target; ++d) {
        // Pixel centres line up: target centre d + 0.5 sits at source position (d + 0.5) * scale.
        double const centre = std::clamp((d + 0.5) * scale - 0.5, 0.0, static_cast<double>(source - 1));
        int const first = static_cast<int>(centre);
        double const t = centre - first;
        // A second tap is added only when it has weight and lies inside the source.
        if (first + 1 < source && t > 0) {
            filter.taps.push_back({ first, 2, filter.weights.size() });
            filter.weights.push_back(static_cast<float>(1 - t));
            filter.weights.push_back(static_cast<float>(t));
        } else {
            filter.taps.push_back({ first, 1, filter.weights.size() });
            filter.weights.push_back(1.0f);
        }
    }
    return filter;
}

// An axis of unchanged length goes to the bilinear filter, where each centre falls exactly on a
// source pixel and the axis is copied.
AxisFilter axis_filter(int source, int target)
{
    return target < source ? area_filter(source, target) : bilinear_filter(source, target);
}

// Rounds and clamps before narrowing, as a value just outside 0..255 would otherwise wrap around.
std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}

Image resize(Image const& source, int width, int height)
{
    if (source.empty() || width <= 0 || height <= 0)
        return {};
    // Besides saving work, this spares the pixels the trip through premultiplied floats.
    if (width == source.width && height == source.height)
        return source;

    // Each axis picks its filter separately, so one may shrink while the other grows.
    AxisFilter const across = axis_filter(source.width, width);
    AxisFilter const down = axis_filter(source.height, height);

    // Rows first: every source row scaled to the target width, colours premultiplied by alpha.
    std::vector<float> rows(static_cast<std::size_t>(width) * source.height * 4);
    // The intermediate rows stay in floats, so values are rounded to bytes only once, at the end.
    for (int y = 0; y < source.height; ++y) {
        float* out = rows.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            Taps const& taps = across.taps[static_cast<std::size_t>(x)];
            float sum[4] = {};
            for (int i = 0; i < taps.count; ++i) {
                std::uint8_t const* p = source.pixel(taps.first + i, y);
                float const w = across.weights[taps.weights + static_cast<std::size_t>(i)];
                float const alpha = p[3] / 255.0f;
                sum[0] += w * p[0] * alpha;
                sum[1] += w * p[1] * alpha;
                sum[2] += w * p[2] * alpha;
                sum[3] += w * p[3];
            }
            std::copy(sum, sum + 4, out);
        }
    }

    // Then columns, undoing the premultiplication.
    Image result { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
    for (int y = 0; y < height; ++y) {
        Taps const& taps = down.taps[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float sum[4] = {};
            for (int i = 0; i < taps.count; ++i) {
                float const* p = rows.data() + (static_cast<std::size_t>(taps.first + i) * width + x) * 4;
                float const w = down.weights[taps.weights + static_cast<std::size_t>(i)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * p[c];
            }
            std::uint8_t* out = result.pixel(x, y);
            // Example: an opaque red pixel averaged equally with a transparent one sums to red
            // 127.5 and alpha 127.5. Dividing by 0.5 restores red to 255, and alpha becomes 128.
            // Where alpha is 0 there is no colour to restore, so black is written instead of
            // dividing by zero.
            float const alpha = sum[3] / 255.0f;
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0 ? to_byte(sum[c] / alpha) : 0;
            out[3] = to_byte(sum[3]);
        }
    }
    return result;
}

Image crop(Image const& source, int x, int y, int width, int height)
{
    if (source.empty() || width <= 0 || height <= 0)
        return {};
    // 64-bit so that a rectangle far outside the picture cannot overflow.
    auto clamp_to
        = [](std::int64_t value, int limit) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, limit)); };
    // The edges are clamped one by one, so a partial overlap keeps only its inner part: x = -10
    // with width 30 gives columns 0 to 19.
    int const left = clamp_to(x, source.width);
    int const top = clamp_to(y, source.height);
    int const right = clamp_to(static_cast<std::int64_t>(x) + width, source.width);
    int const bottom = clamp_to(static_cast<std::int64_t>(y) + height, source.height);
    // A rectangle wholly outside has both edges clamped to the same border, which ends here.
    if (right <= left || bottom <= top)
        return {};

    Image result { right - left, bottom - top, {} };
    result.rgba.resize(static_cast<std::size_t>(result.width) * result.height * 4);
    std::size_t const row_bytes = static_cast<std::size_t>(result.width) * 4;
    // Copied row by row, because a source row may be longer than a result row.
    for (int row = 0; row < result.height; ++row)
        std::copy_n(source.pixel(left, top + row), row_bytes, result.pixel(0, row));
    return result;
}

Image crop_to_aspect(Image const& source, double aspect)
{
    if (source.empty() || !std::isfinite(aspect) || aspect <= 0)
        return source;
    double const current = static_cast<double>(source.width) / source.height;
    // A source wider than the aspect loses columns, any other loses rows. 1920 x 1080 at aspect 1
    // keeps 1080 columns starting at (1920 - 1080) / 2 = 420.
    if (current > aspect) {
        // The lower clamp keeps one column when a very small aspect rounds the width to 0.
        int const width = std::clamp(static_cast<int>(std::lround(source.height * aspect)), 1, source.width);
        return crop(source, (source.width - width) / 2, 0, width, source.height);
    }
    int const height = std::clamp(static_cast<int>(std::lround(source.width / aspect)), 1, source.height);
    return crop(source, 0, (source.height - height) / 2, source.width, height);
}

}
