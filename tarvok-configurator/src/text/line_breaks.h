#pragma once

// Breaking a text into the lines that fit a given width, for one font at one
// size.

#include <span>
#include <string_view>
#include <vector>

namespace tarvok {

// The advance of each character of a font at one size: `advances` indexed
// by code point, `fallback` for code points beyond the table, both
// multiplied by `scale`.
struct GlyphWidths {
    std::span<const float> advances;
    float fallback = 0.0F;
    float scale = 1.0F;

    [[nodiscard]] float of(char32_t code_point) const {
        return (code_point < advances.size() ? advances[code_point] : fallback) * scale;
    }
};

// The width of `text` drawn on one line (line breaks counted like any
// other character).
[[nodiscard]] float text_width(std::string_view text, const GlyphWidths& widths);

struct BrokenLine {
    std::string_view text;  // a piece of the text that was broken
    float width = 0.0F;
};

// The lines of `text` in a space `width` wide, in order. Every line break
// ends a line; within a line the text is broken at spaces: each line takes
// as many whole words as fit, the spaces at a break are dropped, and so are
// the spaces at the end of a line. The spaces a line starts with (its
// indentation) stay on its first line, together with its first word. A word
// that is wider than `width` alone (with the indentation, if it is the
// first) starts a line of its own and is broken between two characters,
// never inside the bytes of one, each line taking at least one character.
// An empty text, and an empty line, give one empty line.
[[nodiscard]] std::vector<BrokenLine> break_lines(std::string_view text, float width, const GlyphWidths& widths);

}  // namespace tarvok
