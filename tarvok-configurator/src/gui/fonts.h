#pragma once

#include <array>

struct ImFont;
struct ImFontAtlas;

namespace tarvok {

// The fonts of the five text styles (indexed by TextStyle) and the italic
// font of the body size.
struct FontSet {
    std::array<ImFont*, 5> regular{};
    ImFont* italic = nullptr;
    float italic_size = 0.0F;
};

// Fills `atlas` (emptied first) with the embedded fonts at the sizes of the
// text styles, in pixels, indexed by TextStyle, and builds it. Styles of equal
// size and family share one font. Every font covers Basic Latin, Latin-1,
// Latin Extended-A, common punctuation, arrows and U+FFFD, with U+2600 and
// U+1F319 merged in from the symbol font.
FontSet build_font_atlas(ImFontAtlas& atlas, const std::array<float, 5>& sizes);

}  // namespace tarvok
