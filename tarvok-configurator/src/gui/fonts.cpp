#include "gui/fonts.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include <imgui.h>

#include "gui/gui_context.h"
#include "gui/resources.h"

namespace tarvok {

namespace {

// Characters taken from the text fonts. The build subsets the embedded fonts
// to the same set (gui/CMakeLists.txt).
constexpr ImWchar TEXT_RANGES[] = {
    0x0020, 0x007E,  // Basic Latin
    0x00A0, 0x017F,  // Latin-1 Supplement, Latin Extended-A
    0x2010, 0x2027,  // dashes, quotation marks, bullet, ellipsis
    0x2030, 0x203A,  // per mille, primes, angle quotation marks
    0x2190, 0x2195,  // arrows
    0xFFFD, 0xFFFD,  // replacement character (undecodable file names)
    0,
};
// Symbols merged in from Symbola: the style chooser's sun and crescent moon.
constexpr ImWchar SYMBOL_RANGES[] = {
    0x2600,  0x2600,   // BLACK SUN WITH RAYS
    0x1F319, 0x1F319,  // CRESCENT MOON
    0,
};

ImFont* add_font(ImFontAtlas& atlas, EmbeddedFont family, float size) {
    ImFontConfig config;
    // The data is static: the atlas must neither free nor copy it.
    config.FontDataOwnedByAtlas = false;
    // One sample per pixel with glyphs snapped to whole pixels: crisp text
    // and an atlas that builds quickly at start-up.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    const std::span<const std::uint8_t> data = embedded_font(family);
    // Dear ImGui takes a mutable pointer but only reads the data when it does
    // not own it.
    void* bytes = const_cast<std::uint8_t*>(data.data());
    ImFont* font =
        atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data.size()), size, &config, TEXT_RANGES);

    ImFontConfig symbols = config;
    symbols.MergeMode = true;
    const std::span<const std::uint8_t> symbol_data = embedded_font(EmbeddedFont::Symbols);
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(symbol_data.data()),
                               static_cast<int>(symbol_data.size()), size, &symbols, SYMBOL_RANGES);
    return font;
}

constexpr std::size_t index(TextStyle style) { return static_cast<std::size_t>(style); }

}  // namespace

FontSet build_font_atlas(ImFontAtlas& atlas, const std::array<float, 5>& sizes) {
    atlas.Clear();
    FontSet set;
    // The body font comes first: it is the atlas's default font.
    constexpr TextStyle order[] = {TextStyle::Body, TextStyle::Button, TextStyle::Small, TextStyle::Heading,
                                   TextStyle::Monospace};
    for (const TextStyle style : order) {
        const EmbeddedFont family =
            style == TextStyle::Monospace ? EmbeddedFont::SansMono : EmbeddedFont::Sans;
        const float size = sizes[index(style)];
        ImFont* shared = nullptr;
        for (const TextStyle earlier : order) {
            if (earlier == style) {
                break;
            }
            const bool same_family = (earlier == TextStyle::Monospace) == (style == TextStyle::Monospace);
            if (same_family && sizes[index(earlier)] == size) {
                shared = set.regular[index(earlier)];
                break;
            }
        }
        set.regular[index(style)] = shared != nullptr ? shared : add_font(atlas, family, size);
    }
    set.italic_size = sizes[index(TextStyle::Body)];
    set.italic = add_font(atlas, EmbeddedFont::SansOblique, set.italic_size);
    atlas.Build();
    return set;
}

}  // namespace tarvok
