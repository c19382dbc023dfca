// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Every file the app writes, written in a loop by a child killed at random moments (kill -9): the
// file is always the old content or the new, never torn, empty or missing, and the temporaries a
// kill leaves are gone after the next start's clean-up.
#include "platform/json/Document.h"
#include "platform/engine/Engine.h"
#include "platform/services/gallery/NewFile.h"
#include "platform/services/share/ScreenCapture.h"
#include "platform/services/wallpaper/WallpaperFiles.h"
#include "platform/store/Files.h"
#include "platform/store/PendingWrites.h"
#include "platform/store/PrefsStore.h"
#include "support/KillWhileWriting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace lumora {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

constexpr int rounds = 200;

// What a kill may leave: the old or the new version, nothing else.
void expect_version(std::int64_t found, std::int64_t last)
{
    EXPECT_TRUE(found == last || found == last + 1) << "version " << found << " after the write of " << last;
}

// The next start removes what the kill left; afterwards no temporary is there.
void expect_clean_after_start(fs::path const& folder)
{
    store::remove_stale_temporaries(folder);
    for (auto const& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A favourites list led by its version, long enough that kills land inside writes.
std::string favourites(std::int64_t version)
{
    std::string text = "[" + std::to_string(version);
    for (int id = 1; id <= 800; ++id)
        text += "," + std::to_string(id);
    return text + "]";
}

std::int64_t version_of_list(std::string const& text)
{
    auto document = json::Document::parse(text);
    EXPECT_TRUE(document.ok()) << "torn: " << text.substr(0, 40) << "...";
    if (!document)
        return -1;
    EXPECT_EQ(document->root().size(), 801u);
    return document->root().at(0).integer().value_or(-1);
}

TEST(KillWhileWriting, FavouritesFileIsOldOrNew)
{
    TempDir dir;
    fs::path const file = dir / "Favori.json";
    ASSERT_TRUE(store::write_file_atomic(file, favourites(0)));
    int const landed = testing::kill_while_writing(
        rounds, [&](std::int64_t n) { (void)store::PendingWrites().write(file, favourites(n)); },
        [&](std::int64_t last) {
            auto text = store::read_file(file);
            ASSERT_TRUE(text.ok()) << "missing after the write of " << last;
            expect_version(version_of_list(*text), last);
            expect_clean_after_start(dir.path());
        });
    EXPECT_EQ(landed, rounds);
}

TEST(KillWhileWriting, PrefsStoreIsOldOrNew)
{
    TempDir dir;
    fs::path const file = dir / "prefs.json";
    {
        store::PrefsStore prefs(file);
        for (int i = 0; i < 200; ++i)
            prefs.set_text("padding" + std::to_string(i), std::string(20, 'p'));
        prefs.set_int("version", 0);
    }
    testing::kill_while_writing(
        rounds, [&](std::int64_t n) { store::PrefsStore(file).set_int("version", static_cast<int>(n)); },
        [&](std::int64_t last) {
            store::PrefsStore prefs(file);
            expect_version(prefs.get_int("version", -1), last);
            EXPECT_EQ(prefs.get_text("padding199"), std::string(20, 'p'));
            expect_clean_after_start(dir.path());
        });
}

// A picture file's bytes: its version, padding, and an end mark, so a torn file shows.
std::vector<std::uint8_t> picture_bytes(std::int64_t version)
{
    std::string text = std::to_string(version) + ":" + std::string(std::size_t { 64 } * 1024, 'x') + ":end";
    return { text.begin(), text.end() };
}

std::int64_t version_of_picture(fs::path const& file)
{
    auto bytes = store::read_file(file);
    EXPECT_TRUE(bytes.ok()) << file;
    if (!bytes)
        return -1;
    EXPECT_TRUE(bytes->ends_with(":end")) << "torn: " << file;
    return std::stoll(bytes->substr(0, bytes->find(':')));
}

// The wallpaper the desktop was told about last is always there and whole; older or newer files
// of its kind may stay beside it until the next set.
TEST(KillWhileWriting, WallpaperFileIsAlwaysThereAndWhole)
{
    TempDir dir;
    fs::path const folder = dir / "wallpapers";
    {
        services::WallpaperFiles files(folder);
        files.taken(files.write("background", picture_bytes(0)).value());
    }
    testing::kill_while_writing(
        rounds,
        [&](std::int64_t n) {
            services::WallpaperFiles files(folder);
            if (auto written = files.write("background", picture_bytes(n)))
                files.taken(*written);
        },
        [&](std::int64_t last) {
            std::int64_t newest = -1;
            for (auto const& entry : fs::directory_iterator(folder)) {
                std::string const name = entry.path().filename().string();
                if (name.starts_with("background"))
                    newest = std::max(newest, version_of_picture(entry.path()));
            }
            expect_version(newest, last);
            expect_clean_after_start(folder);
        });
}

// Gallery files are new names each time: a kill leaves each of them whole or not there at all.
TEST(KillWhileWriting, GalleryFilesAreWholeOrAbsent)
{
    TempDir dir;
    fs::path const album = dir / "Pictures/Lumora";
    testing::kill_while_writing(
        rounds,
        [&](std::int64_t n) {
            (void)services::NewFile::write(album, "Lumora-" + std::to_string(n) + ".png", picture_bytes(n));
        },
        [&](std::int64_t last) {
            EXPECT_TRUE(fs::exists(album / ("Lumora-" + std::to_string(last) + ".png")));
            expect_clean_after_start(album);
            for (auto const& entry : fs::directory_iterator(album)) {
                std::string const name = entry.path().filename().string();
                EXPECT_EQ(version_of_picture(entry.path()), std::stoll(name.substr(7))) << name;
            }
        });
}

// A renderer whose frame is a picture file of the version it is told, written plainly (not
// atomically), as a window's read-back is.
struct VersionFrame final : engine::Renderer {
    std::int64_t version = 0;
    void draw(engine::Scene&) override { }
    Result<Ok, engine::CaptureError> capture(fs::path const& file) override
    {
        auto const bytes = picture_bytes(version);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return engine::CaptureError { engine::CaptureError::Kind::NotWritten, file, "write failed" };
        return Ok {};
    }
};

// The capture is written beside its file first: the file is the old or the new frame, and the
// hidden first file a kill leaves is gone after the next start.
TEST(KillWhileWriting, CaptureIsOldOrNew)
{
    TempDir dir;
    fs::path const file = dir / "deneme0.png";
    engine::Engine engine;
    VersionFrame renderer;
    engine.set_renderer(&renderer);
    ASSERT_TRUE(services::ScreenCapture::capture(engine, file, 1));
    testing::kill_while_writing(
        rounds,
        [&](std::int64_t n) {
            renderer.version = n;
            (void)services::ScreenCapture::capture(engine, file, 1);
        },
        [&](std::int64_t last) {
            expect_version(version_of_picture(file), last);
            expect_clean_after_start(dir.path());
            for (auto const& entry : fs::directory_iterator(dir.path()))
                EXPECT_EQ(entry.path(), file);
        });
    engine.set_renderer(nullptr);
}

}
}
