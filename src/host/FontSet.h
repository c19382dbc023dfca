#pragma once

#include "host/HostError.h"
#include "platform/core/Result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

// SDL_ttf's own tag, declared here as its header does.
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier)

namespace lumora::host {

// The DejaVu Sans faces (regular, bold, oblique, bold oblique), opened once per pixel size and
// kept, so drawing never loads a font.
class FontSet {
public:
    // Finds the faces in $LUMORA_FONT_DIR, then in the usual Debian folders.
    static Result<std::unique_ptr<FontSet>, HostError> open_default();
    static Result<std::unique_ptr<FontSet>, HostError> open(std::filesystem::path const& folder);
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
    explicit FontSet(std::filesystem::path folder);

    std::filesystem::path m_folder;
    std::map<int, TTF_Font*> m_fonts; // key: pixels * 4 + bold * 2 + italic
};

}
