// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/FontSet.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace lumora::host {
namespace {

// These tests check how the font files are found, through fontconfig or by file name in a given
// folder, and that the result opens as a usable set. They take real DejaVu files from the folder
// named here and skip what needs them when it lacks the regular face. Other layouts are made by
// copying faces into a temporary folder and pointing an environment variable at it.
std::filesystem::path const debian_dejavu = "/usr/share/fonts/truetype/dejavu";

// Points fontconfig at a configuration of the test's own for as long as it lives.
class OwnFontconfig {
public:
    OwnFontconfig(std::filesystem::path const& config_file)
    {
        // The old value is copied because the pointer from getenv may no longer be good once
        // setenv changes the variable.
        if (char const* old = std::getenv("FONTCONFIG_FILE"))
            m_old = old;
        setenv("FONTCONFIG_FILE", config_file.c_str(), 1);
    }
    ~OwnFontconfig()
    {
        if (m_old)
            setenv("FONTCONFIG_FILE", m_old->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
    }

private:
    // Empty when the variable was not set at all, in which case the destructor removes it instead
    // of leaving an empty value.
    std::optional<std::string> m_old;
};

// A fontconfig configuration that knows only the fonts under `fonts` and caches in `cache`.
std::filesystem::path write_config(std::filesystem::path const& folder, std::filesystem::path const& fonts)
{
    auto file = folder / "fonts.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone gets its path.
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        << "<fontconfig><dir>" << fonts.string() << "</dir><cachedir>" << (folder / "cache").string()
                        << "</cachedir>"
                        << "<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>"
                        << "</fontconfig>\n";
    return file;
}

TEST(FontSet, FontconfigFindsDejaVuSansOnDebian)
{
    if (!std::filesystem::exists(debian_dejavu / "DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto faces = fontconfig_faces();
    ASSERT_TRUE(faces);
    EXPECT_EQ(faces->regular.filename(), "DejaVuSans.ttf");
    EXPECT_EQ(faces->bold.filename(), "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(FontSet::open(*faces));
}

// Fedora keeps DejaVu Sans in a folder of its own name; fontconfig finds it wherever it is.
TEST(FontSet, FontconfigFindsTheFacesInFedorasLayout)
{
    if (!std::filesystem::exists(debian_dejavu / "DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    testing::TempDir dir;
    auto fedora = dir.path() / "usr/share/fonts/dejavu-sans-fonts";
    std::filesystem::create_directories(fedora);
    for (char const* face : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" })
        std::filesystem::copy_file(debian_dejavu / face, fedora / face);
    // It needs a name: an unnamed temporary would put the old configuration back before the lookup
    // below.
    OwnFontconfig own(write_config(dir.path(), dir.path() / "usr/share/fonts"));

    auto faces = fontconfig_faces();
    ASSERT_TRUE(faces);
    EXPECT_EQ(faces->regular, fedora / "DejaVuSans.ttf");
    EXPECT_EQ(faces->bold, fedora / "DejaVuSans-Bold.ttf");
    // No oblique file there: the regular face stands in, and the set still opens.
    EXPECT_EQ(faces->italic, fedora / "DejaVuSans.ttf");
    auto set = FontSet::open(*faces);
    ASSERT_TRUE(set);
    EXPECT_NE((*set)->font(20, true, true), nullptr);
}

TEST(FontSet, ACustomFolderIsTakenByItsFileNames)
{
    testing::TempDir dir;
    // Checked before the skip, so an empty folder is tested even where the fonts are not
    // installed.
    EXPECT_FALSE(dejavu_faces_in(dir.path()));
    if (!std::filesystem::exists(debian_dejavu / "DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The regular face alone is enough for the folder to be accepted.
    std::filesystem::copy_file(debian_dejavu / "DejaVuSans.ttf", dir.path() / "DejaVuSans.ttf");
    auto faces = dejavu_faces_in(dir.path());
    ASSERT_TRUE(faces);
    EXPECT_EQ(faces->regular, dir.path() / "DejaVuSans.ttf");
    setenv("LUMORA_FONT_DIR", dir.path().c_str(), 1);
    auto set = FontSet::open_default();
    // Removed before the assertion, which returns from the test when it fails and would leave the
    // variable set for later tests.
    unsetenv("LUMORA_FONT_DIR");
    ASSERT_TRUE(set);
    EXPECT_GT((*set)->measure("Lumora", 16, false, false), 0);
}

}
}
