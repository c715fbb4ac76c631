#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/line_breaks.h"

namespace tarvok {

// The widths of the characters of Dear ImGui's current font at its current
// size.
[[nodiscard]] GlyphWidths current_glyph_widths();

// Draws `text` as one item in Dear ImGui's current font and text colour,
// broken into lines at the width left in the current window (see
// text/line_breaks.h: at spaces, inside a word only when it is wider than
// the line alone). Only the lines within the window's clip rectangle are
// drawn. True when any part of the item is inside the clip rectangle; the
// lines drawn, top to bottom, are put into `drawn_lines` when it is given.
bool wrapped_text(std::string_view text, std::vector<std::string>* drawn_lines = nullptr);

}  // namespace tarvok
