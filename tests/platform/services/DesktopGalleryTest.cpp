// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/gallery/DesktopGallery.h"
#include "platform/services/gallery/NewFile.h"
#include "platform/services/gallery/UserDirs.h"
#include "platform/store/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumora::services {
namespace {

using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;

// Two flat halves, which JPEG keeps close to their colours.
gfx::Image halves()
{
    // The picture is 32 by 16, so the edge between the halves at x = 16 falls on a multiple of
    // JPEG's 8-pixel block size. No block then mixes both colours, which keeps the decoded values
    // near the originals.
    gfx::Image image = gfx::Image::filled(32, 16, 250, 250, 250);
    // Only the red channel of columns 0 to 15 changes: the left half becomes 10, 250, 250 and the
    // right half stays 250, 250, 250. Comparing red alone is therefore enough to tell the halves
    // apart.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            image.pixel(x, y)[0] = 10;
    return image;
}

// Uses EXPECT and returns an empty image on failure, because a gtest ASSERT cannot be used in a
// function that returns a value. Callers must check the size before they read single pixels; a
// comparison of whole rgba buffers fails by itself.
gfx::Image decode(std::filesystem::path const& file)
{
    auto bytes = store::read_file(file);
    EXPECT_TRUE(bytes) << file;
    if (!bytes)
        return {};
    auto image = gfx::decode_image({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    EXPECT_TRUE(image) << file;
    return image ? *image : gfx::Image {};
}

TEST(UserDirs, PicturesFolderIsParsedNotRun)
{
    std::filesystem::path home = "/home/ayse";
    struct Case {
        char const* file;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        { "XDG_PICTURES_DIR=\"$HOME/Resimler\"\n", home / "Resimler" },
        { "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/pics\"\n",
          std::filesystem::path("/data/pics") },
        { "XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\"\"  \n", home / "My \"Pics\"" },
        { "XDG_PICTURES_DIR=\"$HOME\"\n", home },
        { "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt },      // relative: ignored
        { "XDG_PICTURES_DIR=\"$(rm -rf ~)/x\"\n", std::nullopt }, // never run
        { "XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt },
        { "XDG_PICTURES_DIRS=\"/elsewhere\"\n", std::nullopt },
        { "XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\n", std::filesystem::path("/second") },
        { "", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        // The lookup takes the text and the home folder as arguments, so no file or environment
        // variable plays a part. When a key is given twice the later line wins, as the /first and
        // /second row shows.
        EXPECT_EQ(UserDirs::lookup(c.file, "XDG_PICTURES_DIR", home), c.expected);
    }
}

TEST(UserDirs, ReadsTheConfigFolderElseHomePictures)
{
    TempDir dir;
    // Both variables point into the temporary folder, so the settings of whoever runs the test are
    // not read. The guards are declared after the folder and so end before it does.
    ScopedEnv home("HOME", (dir / "home").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    // The order matters: no user-dirs.dirs exists yet, so this call must give the fallback. The
    // same call after the write must give Bilder, which also shows that the first answer is not
    // kept.
    EXPECT_EQ(UserDirs::pictures_folder(), dir / "home" / "Pictures");
    dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(UserDirs::pictures_folder(), dir / "home" / "Bilder");
}

// The members are initialised in the order written: pictures needs dir, and the gallery needs
// targets and notices. The gallery's callable holds this, so a fixture must stay where it was made
// and not be copied or moved.
struct GalleryFixture {
    TempDir dir;
    gfx::RenderTargets targets;
    NoticeBoard notices;
    std::filesystem::path pictures = dir / "Pictures";
    // The folder is handed over as a callable that reads pictures when asked. Nothing in the
    // fixture creates that folder, so a save has to make it along with the album inside it.
    DesktopGallery gallery { targets, notices, [this] { return pictures; } };
};

TEST(DesktopGallery, TheEndingChoosesTheEncodingAndThePictureComesBack)
{
    GalleryFixture f;
    auto texture = gfx::make_texture(halves());
    struct Case {
        char const* name;
        bool png;
    } cases[] = { { "123.png", true }, { "45.jpg", false }, { "46.JPEG", false }, { "47.PnG", true } };
    // One gallery serves all four cases, so the check for an empty notice board after the loop
    // covers every save. The names differ, so none of them gets a number added.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.gallery.save_image(texture, "Lumora", c.name), PermissionAnswer::Granted);
        auto file = f.pictures / "Lumora" / c.name;
        ASSERT_EQ(f.gallery.last_saved(), file);
        auto bytes = store::read_file(file);
        ASSERT_TRUE(bytes);
        std::span<std::uint8_t const> data { reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() };
        EXPECT_EQ(gfx::looks_like_png(data), c.png);
        EXPECT_EQ(gfx::looks_like_jpeg(data), !c.png);
        gfx::Image back = decode(file);
        ASSERT_EQ(back.width, 32);
        ASSERT_EQ(back.height, 16);
        if (c.png) {
            EXPECT_EQ(back.rgba, halves().rgba);
        } else {
            // The two samples lie well inside their halves, away from the edge at 16. A tolerance
            // of 8 accepts 2 to 18 on the left and 242 upwards on the right.
            EXPECT_NEAR(back.pixel(4, 8)[0], 10, 8); // JPEG: close, not exact
            EXPECT_NEAR(back.pixel(28, 8)[0], 250, 8);
        }
    }
    EXPECT_TRUE(f.notices.shown().empty());
}

TEST(DesktopGallery, AFileAlreadyThereIsKeptAndANewNameMade)
{
    GalleryFixture f;
    f.dir.write("Pictures/Lumora/12345.png", "the user's own file");
    f.dir.write("Pictures/Lumora/12345-2.png", "and another");
    auto texture = gfx::make_texture(halves());
    // With 12345.png and 12345-2.png both taken, the first free name is 12345-3.png. The two older
    // files are read back below to show that neither was overwritten.
    ASSERT_EQ(f.gallery.save_image(texture, "Lumora", "12345.png"), PermissionAnswer::Granted);
    EXPECT_EQ(f.gallery.last_saved(), f.pictures / "Lumora" / "12345-3.png");
    EXPECT_EQ(f.dir.read("Pictures/Lumora/12345.png"), "the user's own file");
    EXPECT_EQ(f.dir.read("Pictures/Lumora/12345-2.png"), "and another");
    EXPECT_EQ(decode(f.pictures / "Lumora" / "12345-3.png").rgba, halves().rgba);
    // No temporary file is left behind.
    int files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(f.pictures / "Lumora"))
        files += entry.is_regular_file();
    // Two files written beforehand plus the new picture make three. A leftover temporary file
    // would make it four.
    EXPECT_EQ(files, 3);
}

TEST(DesktopGallery, ATextureThatIsNotReadableIsSavedThroughARenderTarget)
{
    GalleryFixture f;
    auto texture = gfx::make_texture(halves(), false);
    ASSERT_EQ(f.gallery.save_image(texture, "Lumora", "9.png"), PermissionAnswer::Granted);
    EXPECT_EQ(decode(f.pictures / "Lumora" / "9.png").rgba, halves().rgba);
}

TEST(DesktopGallery, WhatCannotBeWrittenIsDeniedWithAReason)
{
    GalleryFixture f;
    auto texture = gfx::make_texture(halves());
    f.dir.write("Pictures/Taken", "a file where the album folder would be");
    struct Case {
        char const* album;
        char const* name;
        char const* notice_start;
    } cases[] = {
        { "Taken", "1.png", "Could not save the picture: cannot create " },
        { "../Elsewhere", "1.png", "Could not save the picture: the album name is not a plain folder name" },
        { "Lumora", "../1.png", "Could not save the picture: the file name is not a plain file name" },
        { "Lumora", "1.gif", "Could not save the picture: only .png, .jpg and .jpeg files can be saved" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.album + std::string("/") + c.name);
        // The fixture is shared by the cases, so the board is emptied first; otherwise the count
        // of one below would include the notices of earlier rows.
        f.notices.clear();
        EXPECT_EQ(f.gallery.save_image(texture, c.album, c.name), PermissionAnswer::Denied);
        ASSERT_EQ(f.notices.shown().size(), 1u);
        EXPECT_TRUE(f.notices.shown()[0].starts_with(c.notice_start)) << f.notices.shown()[0];
    }
    // Seen from Pictures, ../Elsewhere would be this folder, so its absence shows that the album
    // name was refused before anything was created.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "Elsewhere"));
    EXPECT_EQ(f.gallery.save_image(nullptr, "Lumora", "1.png"), PermissionAnswer::Denied);
}

// A file that cannot be written says which kind of failure it was and where, with the system's errno.
TEST(NewFile, WhatCannotBeWrittenSaysWhichStepAndWhere)
{
    TempDir dir;
    dir.write("Taken", "a file where the folder would be");
    std::uint8_t const bytes[] = { 1, 2, 3 };
    auto not_plain = NewFile::write(dir / "Album", "../1.png", bytes);
    ASSERT_FALSE(not_plain);
    EXPECT_EQ(not_plain.error().kind, NewFileError::Kind::NotPlainName);
    EXPECT_EQ(describe(not_plain.error()), "not a plain file name: ../1.png");

    auto no_folder = NewFile::write(dir / "Taken" / "Album", "1.png", bytes);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().kind, NewFileError::Kind::FolderNotMade);
    EXPECT_EQ(no_folder.error().path, dir / "Taken" / "Album");
    // Taken is a regular file, so no folder can be made below it. The error number comes from the
    // system, hence the test asks only that it is not zero.
    EXPECT_NE(no_folder.error().code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "Taken" / "Album"));
}

}
}
