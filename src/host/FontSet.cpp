// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/FontSet.h"

#include "platform/core/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lumora::host {

// Finds the files of the four faces and hands out opened SDL_ttf fonts, cached by size and style.
// open_default tries the LUMORA_FONT_DIR folder, then fontconfig, and passes the paths to open,
// which starts SDL_ttf and checks that the regular face loads before giving out the set. After
// that, font fills m_fonts on demand and measure goes through it. The destructor closes those
// fonts before ending SDL_ttf, so a returned TTF_Font must not be used after its set is gone.
std::optional<FaceFiles> dejavu_faces_in(std::filesystem::path const& folder)
{
    FaceFiles faces { folder / "DejaVuSans.ttf", folder / "DejaVuSans-Bold.ttf", folder / "DejaVuSans-Oblique.ttf",
                      folder / "DejaVuSans-BoldOblique.ttf" };
    std::error_code ec;
    // Only the regular file is required: a bold or oblique path that does not open is replaced by
    // the regular face in FontSet::font. The error_code form makes an unreadable folder count as
    // absent instead of throwing.
    if (!std::filesystem::is_regular_file(faces.regular, ec))
        return std::nullopt;
    return faces;
}

namespace {

// The file of the best match for DejaVu Sans at a weight and slant, sans-serif behind it.
std::optional<std::filesystem::path> matched_file(FcConfig* config, int weight, int slant)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>("DejaVu Sans"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: they apply the configuration's rules and
    // fill in the properties left unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<std::filesystem::path> file;
    FcChar8* name = nullptr;
    // The name points into the match, so it is copied into a path before the match is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
        file = std::filesystem::path(reinterpret_cast<char const*>(name));
    if (match)
        FcPatternDestroy(match);
    return file;
}

}

std::optional<FaceFiles> fontconfig_faces()
{
    // A configuration of its own, read now: $FONTCONFIG_FILE and the font folders as they are.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return std::nullopt;
    auto regular = matched_file(config, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN);
    std::optional<FaceFiles> faces;
    if (regular) {
        // Repeating the regular path for a missing face also tells FontSet::font, which compares
        // the paths, to embolden it for bold.
        auto or_regular = [&](std::optional<std::filesystem::path> file) { return file ? *file : *regular; };
        faces = FaceFiles { *regular, or_regular(matched_file(config, FC_WEIGHT_BOLD, FC_SLANT_ROMAN)),
                            or_regular(matched_file(config, FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE)),
                            or_regular(matched_file(config, FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE)) };
    }
    FcConfigDestroy(config);
    return faces;
}

FontSet::FontSet(FaceFiles faces) : m_faces(std::move(faces)) { }

Result<std::unique_ptr<FontSet>, HostError> FontSet::open_default()
{
    if (char const* dir = std::getenv("LUMORA_FONT_DIR"); dir && *dir) {
        // Once the folder has the regular file, the result of open is final, and a failure there
        // does not lead on to fontconfig.
        if (auto faces = dejavu_faces_in(dir))
            return open(*faces);
        log_error(std::string("Renderer: no DejaVuSans.ttf in LUMORA_FONT_DIR (") + dir
                  + "); looking through fontconfig instead");
    }
    if (auto faces = fontconfig_faces())
        return open(*faces);
    log_error("Renderer: fontconfig found no sans-serif font (install fonts-dejavu-core, or set LUMORA_FONT_DIR to a "
              "folder holding DejaVuSans.ttf)");
    return HostError::NoFont;
}

Result<std::unique_ptr<FontSet>, HostError> FontSet::open(FaceFiles faces)
{
    // SDL_ttf counts its starts; each font set ends its own.
    if (TTF_Init() != 0) {
        log_error(std::string("Renderer: SDL_ttf did not start: ") + TTF_GetError());
        return HostError::NoFont;
    }
    // From here the set's destructor balances TTF_Init, on the failed return below as well.
    std::unique_ptr<FontSet> set(new FontSet(std::move(faces)));
    if (!set->font(16, false, false))
        return HostError::NoFont;
    return set;
}

FontSet::~FontSet()
{
    for (auto& [key, font] : m_fonts) {
        if (font)
            TTF_CloseFont(font);
    }
    TTF_Quit();
}

TTF_Font* FontSet::font(int pixels, bool bold, bool italic)
{
    pixels = std::clamp(pixels, min_pixels, max_pixels);
    // The two low bits hold the style, so sizes never share a key: 16 pixels bold is 66, bold
    // italic 67, and 17 pixels regular starts at 68. Clamping first gives out-of-range sizes the
    // entry of the nearest limit.
    int key = pixels * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second;
    auto const& path = m_faces.of(bold, italic);
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    // Must be worked out before the fallback below replaces a null font. A true bold file is left
    // unstyled, or it would be thickened twice.
    bool const regular_stands_in = !font || path == m_faces.regular;
    if (!font && (bold || italic))
        font = TTF_OpenFont(m_faces.regular.c_str(), pixels);
    // A family without a bold file gets its regular face emboldened.
    if (font && bold && regular_stands_in)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (font)
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    else
        log_error("Renderer: cannot open font " + path.string() + ": " + TTF_GetError());
    // A face that did not open is remembered too, so it is not retried every frame.
    m_fonts.emplace(key, font);
    return font;
}

int FontSet::measure(std::string_view text, int pixels, bool bold, bool italic)
{
    TTF_Font* f = font(pixels, bold, italic);
    if (!f || text.empty())
        return 0;
    int w = 0, h = 0;
    // A string_view need not end in a zero byte, which SDL_ttf relies on.
    std::string copy(text);
    if (TTF_SizeUTF8(f, copy.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

}
