/*
 * Finds, opens and caches the fonts that text is measured and drawn with. Opening a set starts
 * SDL_ttf and probes the regular face; later requests go through font(), which loads a face on
 * first use and afterwards answers from the map. The set owns the font pointers it hands out, so
 * they are valid only while it lives.
 */
#include "host/FontSet.h"

#include "platform/core/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lumora::host {

namespace {

char const* face_file(bool bold, bool italic)
{
    if (bold && italic)
        return "DejaVuSans-BoldOblique.ttf";
    if (bold)
        return "DejaVuSans-Bold.ttf";
    if (italic)
        return "DejaVuSans-Oblique.ttf";
    return "DejaVuSans.ttf";
}

}

FontSet::FontSet(std::filesystem::path folder) : m_folder(std::move(folder)) { }

Result<std::unique_ptr<FontSet>, HostError> FontSet::open_default()
{
    std::vector<std::filesystem::path> folders;
    if (char const* dir = std::getenv("LUMORA_FONT_DIR"); dir && *dir)
        folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/dejavu");
    folders.emplace_back("/usr/share/fonts/TTF");
    for (auto const& folder : folders) {
        // The error code overload makes an unreadable or missing folder count as no match instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / face_file(false, false), ec))
            return open(folder);
    }
    log_line("Renderer: no DejaVu font found (install fonts-dejavu-core or set LUMORA_FONT_DIR)");
    return HostError::NoFont;
}

Result<std::unique_ptr<FontSet>, HostError> FontSet::open(std::filesystem::path const& folder)
{
    // SDL_ttf counts its starts; each font set ends its own.
    if (TTF_Init() != 0) {
        log_line(std::string("Renderer: SDL_ttf did not start: ") + TTF_GetError());
        return HostError::NoFont;
    }
    std::unique_ptr<FontSet> set(new FontSet(folder));
    // Opening the regular face proves the folder usable. On failure the set is destroyed here, and
    // its destructor balances the TTF_Init above.
    if (!set->font(16, false, false))
        return HostError::NoFont;
    return set;
}

FontSet::~FontSet()
{
    // Fonts must be closed before TTF_Quit. Entries that failed to open are null and are skipped.
    for (auto& [key, font] : m_fonts) {
        if (font)
            TTF_CloseFont(font);
    }
    TTF_Quit();
}

TTF_Font* FontSet::font(int pixels, bool bold, bool italic)
{
    pixels = std::clamp(pixels, min_pixels, max_pixels);
    // Multiplying by 4 leaves the two low bits for the style: 16 px bold is 66, bold italic 67.
    // Clamping first lets 600 and 512 share one entry.
    int key = pixels * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second;
    auto path = m_folder / face_file(bold, italic);
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    if (!font && (bold || italic)) {
        font = TTF_OpenFont((m_folder / face_file(false, false)).c_str(), pixels);
        if (font && bold)
            TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    if (font)
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    else
        log_line("Renderer: cannot open font " + path.string() + ": " + TTF_GetError());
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
    // A string_view need not end in a zero byte, which SDL_ttf requires.
    std::string copy(text);
    if (TTF_SizeUTF8(f, copy.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

}
