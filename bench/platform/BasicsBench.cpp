// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The platform basics on the sizes the app meets: a catalog of a few thousand pictures, its
// keyword lists, and pictures of screen size.
#include "platform/core/Random.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "platform/text/Casing.h"
#include "platform/text/Collator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace lumora;

// Pairs a drawn word with a drawn number, as in "sea 42". The fixed seed repeats the same sequence
// on each call, so runs stay comparable. The count must not be negative, since reserve takes it as
// unsigned.
std::vector<std::string> keywords(int count)
{
    static char const* const words[]
        = { "sky", "night", "NASA", "dark knight", "sea", "mountain", "new york", "gökyüzü", "Forest", "city" };
    Random random(5);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    // The index relies on range leaving out its upper bound, as the last word sits at 9. A word
    // added to the array is drawn only once this 10 is raised too.
    for (int i = 0; i < count; ++i)
        out.push_back(std::string(words[random.range(0, 10)]) + " " + std::to_string(random.range(0, 500)));
    return out;
}

std::string catalog(int records)
{
    // Three keywords per record, taken in order: record 2 uses keys 6, 7 and 8. The factor here
    // and the offsets below must change together.
    auto const keys = keywords(records * 3);
    json::Writer writer;
    writer.begin_array();
    for (int i = 0; i < records; ++i) {
        writer.begin_object()
            .key("ID")
            .integer(i + 1)
            .key("KucukUrl")
            .string("")
            .key("OrjinalUrl")
            .string("")
            .key("BegeniSayisi")
            .integer(i * 7 % 1000)
            .key("KeyA")
            .string(keys[static_cast<std::size_t>(i) * 3])
            .key("KeyB")
            .string(keys[static_cast<std::size_t>(i) * 3 + 1])
            .key("KeyC")
            .string(keys[static_cast<std::size_t>(i) * 3 + 2])
            .end_object();
    }
    writer.end_array();
    return writer.take();
}

void ParseCatalog(benchmark::State& state)
{
    std::string const text = catalog(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The text is made once before the loop, so the time covers parsing and freeing the
        // document but not writing it.
        auto document = json::Document::parse(text);
        benchmark::DoNotOptimize(document.ok());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseCatalog)->Arg(5000);

void WriteCatalog(benchmark::State& state)
{
    // The whole helper is timed, so the result includes drawing three keywords per record as well
    // as the JSON writing.
    for (auto _ : state)
        benchmark::DoNotOptimize(catalog(static_cast<int>(state.range(0))));
}
BENCHMARK(WriteCatalog)->Arg(5000);

void TitleCaseKeywords(benchmark::State& state)
{
    auto const keys = keywords(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto const& key : keys)
            benchmark::DoNotOptimize(text::title_case_en_us(key));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(TitleCaseKeywords)->Arg(5000);

void SortKeywords(benchmark::State& state)
{
    auto const keys = keywords(static_cast<int>(state.range(0)));
    text::Collator const collator("en-US");
    for (auto _ : state) {
        // The sort works in place, so each pass needs a fresh unsorted copy; without it, later
        // passes would sort a sorted list. The copying is part of the measured time.
        auto copy = keys;
        collator.sort(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
// Ten words and at most 500 numbers give no more than 5000 different strings, so 15000 keywords
// hold many duplicates for the collator to compare.
BENCHMARK(SortKeywords)->Arg(15000);

gfx::Image photo(int width, int height)
{
    gfx::Image image = gfx::Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            // The casts keep the low eight bits, so the channels wrap instead of clamping: at x =
            // 100 the second byte is 300 - 256 = 44.
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x * 3);
            p[2] = static_cast<std::uint8_t>(y * 5);
        }
    return image;
}

void DecodeJpeg(benchmark::State& state)
{
    auto const bytes = gfx::encode_jpeg(photo(1920, 1080)).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decode_image(bytes).ok());
}
BENCHMARK(DecodeJpeg)->Unit(benchmark::kMillisecond);

void ResizeToThumbnail(benchmark::State& state)
{
    gfx::Image const source = photo(1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::resize(source, 480, 270).rgba.data());
}
// 1920 x 1080 to 480 x 270 is a quarter of each side, so the aspect ratio is kept.
BENCHMARK(ResizeToThumbnail)->Unit(benchmark::kMillisecond);

}
