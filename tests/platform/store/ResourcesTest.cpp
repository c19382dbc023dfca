// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Resources.h"

#include "platform/gfx/Codec.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::store {
namespace {

using lumora::testing::TempDir;

// Builds small asset trees in a TempDir and asks Resources for entries by names without an
// extension, relative to the root it was given. Texts and pictures have their own extension order,
// and results carry either the content or a FileError. The last test works on the process
// environment instead and looks at how the default root is chosen.
TEST(Resources, TextsByNameInExtensionOrder)
{
    TempDir dir;
    dir.write("Data/Favori.json", "[1]");
    dir.write("Data/Favori.txt", "txt");
    dir.write("Data/Notes.txt", "notes");
    dir.write("Data/Plain", "plain");
    dir.write("secret.txt", "outside the name space");
    Resources const resources(dir.path());
    // Favori exists as both .json and .txt, and the content shows that .json is tried first. Plain
    // has no extension on disk and is found under its bare name.
    EXPECT_EQ(resources.text("Data/Favori").value(), "[1]");
    EXPECT_EQ(resources.text("Data/Notes").value(), "notes");
    EXPECT_EQ(resources.text("Data/Plain").value(), "plain");
    EXPECT_EQ(resources.text("Data/Missing").error(), FileError::NotFound);
    // Names that climb, start at the root or are empty get the same error as a missing one.
    for (char const* refused : { "../secret", "Data/../../secret", "/etc/passwd", "" })
        EXPECT_EQ(resources.text(refused).error(), FileError::NotFound) << refused;
    EXPECT_EQ(resources.find("Data/Notes"), dir / "Data/Notes.txt");
}

TEST(Resources, PicturesArePngThenJpegAndDecoded)
{
    TempDir dir;
    // The two pictures differ in size, so the decoded width tells which file was used: 3 for the
    // PNG, 5 for the JPEG.
    auto const png = gfx::encode_png(gfx::Image::filled(3, 2, 10, 20, 30)).value();
    auto const jpeg = gfx::encode_jpeg(gfx::Image::filled(5, 4, 200, 200, 200)).value();
    dir.write("Images/Yukleniyor.png", std::string(png.begin(), png.end()));
    dir.write("Images/Yukleniyor.jpg", std::string(jpeg.begin(), jpeg.end()));
    dir.write("Images/Yukleniyor2.jpg", std::string(jpeg.begin(), jpeg.end()));
    dir.write("Images/Broken.png", "not a picture");
    Resources const resources(dir.path());

    auto const first = resources.picture("Images/Yukleniyor");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->width, 3);
    auto const second = resources.picture("Images/Yukleniyor2");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->width, 5);
    // A file that exists but does not decode is ReadFailed, which keeps it apart from a name with
    // no file.
    EXPECT_EQ(resources.picture("Images/Broken").error(), FileError::ReadFailed);
    EXPECT_EQ(resources.picture("Images/None").error(), FileError::NotFound);
}

TEST(Resources, DefaultFolderPrefersTheVariable)
{
    {
        // The test does not create this folder; the variable's value is expected back as it
        // stands.
        lumora::testing::ScopedEnv chosen("LUMORA_ASSETS", "/opt/lumora/assets");
        EXPECT_EQ(Resources::default_assets_dir(), "/opt/lumora/assets");
    }
    lumora::testing::ScopedEnv unset("LUMORA_ASSETS", std::nullopt);
    auto const program = std::filesystem::read_symlink("/proc/self/exe");
    // The answer depends on where the test binary runs, so the expectation is worked out the same
    // way: an assets folder beside the program, else the relative path "assets".
    bool const beside = std::filesystem::is_directory(program.parent_path() / "assets");
    EXPECT_EQ(Resources::default_assets_dir(),
              beside ? program.parent_path() / "assets" : std::filesystem::path("assets"));
}

}
}
