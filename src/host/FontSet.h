// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "host/HostError.h"
#include "platform/core/Result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

// SDL_ttf's own tag, declared here as its header does.
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier)

namespace lumora::host {

// The files of the four faces a font set draws with: regular, bold, oblique, bold oblique.
struct FaceFiles {
    std::filesystem::path regular, bold, italic, bold_italic;

    std::filesystem::path const& of(bool is_bold, bool is_italic) const
    {
        return is_bold ? (is_italic ? bold_italic : bold) : (is_italic ? italic : regular);
    }
};

// The DejaVu Sans faces in a folder, by their file names; none when its regular face is not there.
std::optional<FaceFiles> dejavu_faces_in(std::filesystem::path const& folder);
// The faces fontconfig chooses for DejaVu Sans, or for the system's sans-serif where DejaVu Sans is
// not installed (wherever the distribution keeps its fonts); none when it finds no font file.
std::optional<FaceFiles> fontconfig_faces();

// The faces of one sans-serif family, opened once per pixel size and kept, so drawing never loads
// a font.
class FontSet {
public:
    // The DejaVu faces in $LUMORA_FONT_DIR when it is set, else the faces fontconfig chooses.
    static Result<std::unique_ptr<FontSet>, HostError> open_default();
    static Result<std::unique_ptr<FontSet>, HostError> open(FaceFiles faces);
    ~FontSet();
    FontSet(FontSet const&) = delete;
    FontSet& operator=(FontSet const&) = delete;

    // The face at a pixel size; nullptr when it cannot be opened (the regular face stands in for a
    // missing bold or oblique file).
    TTF_Font* font(int pixels, bool bold, bool italic);
    // Width in pixels of UTF-8 text set in that face.
    int measure(std::string_view text, int pixels, bool bold, bool italic);

    static constexpr int min_pixels = 4;
    static constexpr int max_pixels = 512;

private:
    explicit FontSet(FaceFiles faces);

    FaceFiles m_faces;
    std::map<int, TTF_Font*> m_fonts; // key: pixels * 4 + bold * 2 + italic
};

}
